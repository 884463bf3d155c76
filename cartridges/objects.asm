; objects.asm: player, missile and ball placement, copies, sizes, reflection, motion and
; vertical delay (4 KB).
;
; Frame of 262 lines: lines 1-3 vertical sync, 4-40 vertical blank, 41-232 picture,
; 233-262 overscan; frame line L lands on surface row L - 1.
;
; The picture is 8 bands of 24 lines. Band b: row 40 + 24b is blank and places the
; objects with strobes ending at the cycles given below (cycles counted from the WSYNC
; that starts the line); row 41 + 24b is blank and sets graphics, sizes and motions;
; rows 42 + 24b .. 63 + 24b are the band's 22 drawn lines.
; Throughout: COLUBK $02, COLUP0 $1A, COLUP1 $86, COLUPF $5C, no playfield, and no HMOVE
; except in band 4. A reset ending at cycle t puts a player at pixel 3t - 63, a missile or
; the ball at 3t - 64 (0 when negative).
;
;  band  strobes (end cycle)              graphics and sizes
;   0    RESP0 30, RESP1 45               GRP0 = GRP1 = $E1, one copy each, REFP1 on
;   1    RESP0 25, RESP1 50               NUSIZ0 3 (three copies 16 apart), GRP0 $81;
;                                         NUSIZ1 6 (three copies 32 apart), GRP1 $FF
;   2    RESP0 30, RESP1 51               NUSIZ0 5 (double width), GRP0 $A5;
;                                         NUSIZ1 7 (quad width), GRP1 $C1
;   3    RESM0 30, RESM1 40, RESBL 50     no players; M0 4 wide (NUSIZ0 $20), M1 8 wide in
;                                         two copies 16 apart (NUSIZ1 $31), ball 2 wide
;   4    RESP0 30, RESBL 40, RESP1 60     GRP0 = GRP1 = $C0, ball 2 wide; HMP0 +1, HMP1 -1,
;                                         HMBL +7 and an HMOVE before pixel 0 of every drawn
;                                         line, so drawn line k (1-22) has P0 at 27 + k,
;                                         P1 at 117 - k and the ball at (56 + 7k) mod 160
;   5    RESP0 30, RESP1 45               GRP0 $FF, GRP1 $81, GRP0 $18 written in that order,
;                                         VDELP0 on: P0 shows the delayed $FF, P1 shows $81
;   6    RESP0 8, RESBL 11, RESP1 74      GRP0 $0F, GRP1 $FF, ball 2 wide: ball at 0, P0 at 0,
;                                         P1 at 159 (only its first pixel shows)
;   7    RESP0 26, RESP1 35               NUSIZ0 2 (two copies 32 apart) with REFP0 on,
;                                         NUSIZ1 4 (two copies 64 apart), GRP0 = GRP1 = $E1

    processor 6502
    include "vcs.h"

    SEG code
    ORG $F000

; DRAWN_LINES: the band's 22 drawn lines.
    MAC DRAWN_LINES
    ldy #22
.line
    sta WSYNC
    lda #0
    sta VBLANK
    dey
    bne .line
    sta WSYNC
    ENDM

Reset:
    CLEAR_MACHINE
    lda #$02
    sta COLUBK
    lda #$1A
    sta COLUP0
    lda #$86
    sta COLUP1
    lda #$5C
    sta COLUPF

Frame:
    VERTICAL_SYNC
    WAIT_LINES 36
    sta WSYNC       ; the 37th: the picture starts at cycle 0 of line 41

    ; Band 0: single players, player 1 reflected.
    lda #2          ; 2
    sta VBLANK      ; 5
    SLEEP 22        ; 27
    sta RESP0       ; 30: pixel 27
    SLEEP 12        ; 42
    sta RESP1       ; 45: pixel 72
    sta WSYNC
    lda #$E1
    sta GRP0
    sta GRP1
    lda #0
    sta NUSIZ0
    sta NUSIZ1
    sta REFP0
    lda #8
    sta REFP1
    DRAWN_LINES

    ; Band 1: three copies.
    lda #2          ; 2
    sta VBLANK      ; 5
    SLEEP 17        ; 22
    sta RESP0       ; 25: pixel 12
    SLEEP 22        ; 47
    sta RESP1       ; 50: pixel 87
    sta WSYNC
    lda #3
    sta NUSIZ0
    lda #6
    sta NUSIZ1
    lda #0
    sta REFP1
    lda #$81
    sta GRP0
    lda #$FF
    sta GRP1
    DRAWN_LINES

    ; Band 2: double and quad width.
    lda #2          ; 2
    sta VBLANK      ; 5
    SLEEP 22        ; 27
    sta RESP0       ; 30: pixel 27
    SLEEP 18        ; 48
    sta RESP1       ; 51: pixel 90
    sta WSYNC
    lda #5
    sta NUSIZ0
    lda #7
    sta NUSIZ1
    lda #$A5
    sta GRP0
    lda #$C1
    sta GRP1
    DRAWN_LINES

    ; Band 3: missiles and ball.
    lda #2          ; 2
    sta VBLANK      ; 5
    SLEEP 22        ; 27
    sta RESM0       ; 30: pixel 26
    SLEEP 7         ; 37
    sta RESM1       ; 40: pixel 56
    SLEEP 7         ; 47
    sta RESBL       ; 50: pixel 86
    sta WSYNC
    lda #0
    sta GRP0
    sta GRP1
    lda #$20
    sta NUSIZ0
    lda #$31
    sta NUSIZ1
    lda #$10
    sta CTRLPF
    lda #2
    sta ENAM0
    sta ENAM1
    sta ENABL
    DRAWN_LINES

    ; Band 4: motion on every line.
    lda #2          ; 2
    sta VBLANK      ; 5
    SLEEP 22        ; 27
    sta RESP0       ; 30: pixel 27
    SLEEP 7         ; 37
    sta RESBL       ; 40: pixel 56
    SLEEP 17        ; 57
    sta RESP1       ; 60: pixel 117
    sta WSYNC
    lda #0
    sta ENAM0
    sta ENAM1
    sta NUSIZ0
    sta NUSIZ1
    sta HMCLR
    lda #$C0
    sta GRP0
    sta GRP1
    lda #$F0
    sta HMP0
    lda #$10
    sta HMP1
    lda #$90
    sta HMBL
    lda #2
    sta ENABL
    lda #$10
    sta CTRLPF
    ldy #22
Motion:
    sta WSYNC
    lda #0          ; 2
    sta VBLANK      ; 5
    sta HMOVE       ; 8: before pixel 0, so the line shows the moved objects
    dey
    bne Motion
    sta WSYNC

    ; Band 5: vertical delay of player 0.
    lda #2          ; 2
    sta VBLANK      ; 5
    sta HMCLR       ; 8
    SLEEP 19        ; 27
    sta RESP0       ; 30: pixel 27
    SLEEP 12        ; 42
    sta RESP1       ; 45: pixel 72
    sta WSYNC
    lda #0
    sta ENABL
    sta NUSIZ0
    sta NUSIZ1
    lda #$FF
    sta GRP0
    lda #$81
    sta GRP1        ; the delayed GRP0 becomes $FF
    lda #$18
    sta GRP0
    lda #1
    sta VDELP0
    DRAWN_LINES

    ; Band 6: the left edge and the last pixel.
    lda #2          ; 2
    sta VBLANK      ; 5
    sta RESP0       ; 8: in the horizontal blank, pixel 0
    sta RESBL       ; 11: pixel 0
    SLEEP 60        ; 71
    sta RESP1       ; 74: pixel 159
    ; no WSYNC: one here would end at cycle 77, in the next line, and halt all of it
    lda #0
    sta VDELP0
    lda #$0F
    sta GRP0
    lda #$FF
    sta GRP1
    lda #2
    sta ENABL
    lda #$10
    sta CTRLPF
    DRAWN_LINES

    ; Band 7: two copies, player 0 reflected.
    lda #2          ; 2
    sta VBLANK      ; 5
    SLEEP 18        ; 23
    sta RESP0       ; 26: pixel 15
    SLEEP 6         ; 32
    sta RESP1       ; 35: pixel 42
    sta WSYNC
    lda #0
    sta ENABL
    lda #2
    sta NUSIZ0
    lda #8
    sta REFP0
    lda #$E1
    sta GRP0
    sta GRP1
    lda #4
    sta NUSIZ1
    DRAWN_LINES

    ; Overscan: lines 233-262.
    lda #2
    sta VBLANK
    WAIT_LINES 30
    jmp Frame

    VECTORS Reset
