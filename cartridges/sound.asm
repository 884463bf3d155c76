; Sound test cartridge: a steady 262-line frame that steps through eight sound settings,
; 128 frames each, then starts over. Tones on both channels are meant to be measured.
;
; Segment  frames     channel 0 (AUDC/AUDF/AUDV)  pitch        channel 1 (AUDC/AUDF/AUDV)  pitch
;   0        0-127    4 / 15 / 15  square          981.25 Hz    off (AUDV 0)
;   1      128-255    off (AUDV 0)                              12 /  9 / 15  square        523.33 Hz
;   2      256-383    6 /  4 / 15  pure tone       202.58 Hz     4 / 31 / 10  square        490.63 Hz
;   3      384-511   14 /  1 / 15  pure tone       168.82 Hz     6 /  9 / 15  pure tone     101.29 Hz
;   4      512-639    8 /  0 / 15  noise (Poly9)     -           4 /  7 / 15  square       1962.50 Hz
;   5      640-767    5 /  3 / 12  square         3925.00 Hz    13 / 31 / 15  square        163.54 Hz
;   6      768-895    4 / 31 / 15  square          490.63 Hz     4 / 15 / 15  square        981.25 Hz
;   7      896-1023   both off
;
; Step rate 31400 / divider, divider = AUDF + 1, tripled for AUDC 12-15. Square waves
; (AUDC 4, 5, 12, 13) toggle each step: 31400 / (2 x divider). Pure tones (AUDC 6, 10, 14)
; repeat every 31 steps: 31400 / (31 x divider).
; The background colour shows the segment number.

        processor 6502

VSYNC   = $00
VBLANK  = $01
WSYNC   = $02
COLUBK  = $09
AUDC0   = $15
AUDC1   = $16
AUDF0   = $17
AUDF1   = $18
AUDV0   = $19
AUDV1   = $1A

FramesPerSegment = 128
Segments         = 8

FrameCount = $80
Segment    = $81

        SEG code
        ORG $F000

Reset:
        sei
        cld
        ldx #$FF
        txs
        lda #0
        ldx #$7F
ClearRam:
        sta $80,x
        dex
        bpl ClearRam

Frame:
        lda #2                  ; three lines of vertical sync
        sta VSYNC
        sta WSYNC
        sta WSYNC
        sta WSYNC
        lda #0
        sta VSYNC

        ldx Segment             ; this segment's sound settings
        lda Audc0Table,x
        sta AUDC0
        lda Audf0Table,x
        sta AUDF0
        lda Audv0Table,x
        sta AUDV0
        lda Audc1Table,x
        sta AUDC1
        lda Audf1Table,x
        sta AUDF1
        lda Audv1Table,x
        sta AUDV1

        lda #2                  ; 37 lines of vertical blank
        sta VBLANK
        ldy #37
Blank:  sta WSYNC
        dey
        bne Blank

        lda Segment             ; 192 visible lines in the segment's colour
        asl
        asl
        asl
        asl
        ora #$06
        sta COLUBK
        lda #0
        sta VBLANK
        ldy #192
Visible:
        sta WSYNC
        dey
        bne Visible

        lda #2                  ; 30 lines of overscan
        sta VBLANK
        ldy #30
Overscan:
        sta WSYNC
        dey
        bne Overscan

        inc FrameCount
        lda FrameCount
        cmp #FramesPerSegment
        bne Frame
        lda #0
        sta FrameCount
        inc Segment
        lda Segment
        cmp #Segments
        bne Frame
        lda #0
        sta Segment
        jmp Frame

;                   0    1    2    3    4    5    6    7
Audc0Table: .byte   4,   0,   6,  14,   8,   5,   4,   0
Audf0Table: .byte  15,   0,   4,   1,   0,   3,  31,   0
Audv0Table: .byte  15,   0,  15,  15,  15,  12,  15,   0
Audc1Table: .byte   0,  12,   4,   6,   4,  13,   4,   0
Audf1Table: .byte   0,   9,  31,   9,   7,  31,  15,   0
Audv1Table: .byte   0,  15,  10,  15,  15,  15,  15,   0

        ORG $FFFC
        .word Reset             ; reset
        .word Reset             ; BRK
