/* Counting off 15s delays the reset strobe and leaves the remainder: x = 20 takes two passes. */
; PlaceObject: A = x coordinate, X = object (0 P0, 1 P1, 2 M0, 3 M1, 4 ball).
; Takes one line: the coarse reset at cycle 19 + 5k (k = x / 15 + 1), the remainder as motion.
PlaceObject:
    SUBROUTINE
    sta WSYNC
    sec
.divide
    sbc #15
    bcs .divide
    eor #7
    asl
    asl
    asl
    asl
    sta HMP0,x
    sta RESP0,x
    rts
