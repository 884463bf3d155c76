; playfield.asm: background and playfield test picture (4 KB).
;
; Frame of 262 lines: lines 1-3 vertical sync, 4-40 vertical blank, 41-232 picture,
; 233-262 overscan. The player's frame starts on the vertical-sync line, so frame line L
; lands on surface row L - 1 and the picture fills rows 40-231.
;
; The picture is 12 bands of 16 lines. The first line of each band is blanked (VBLANK on,
; the band's registers are written there); its other 15 lines are drawn with the band's
; registers, all written before the line's first pixel unless said otherwise.
; Band b covers rows 40 + 16b (blank) and 41 + 16b .. 55 + 16b.
; COLUP0 = $46 and COLUP1 = $C8 throughout (seen in score mode only).
;
;  band  PF0 PF1 PF2 CTRLPF COLUBK COLUPF  what it shows
;   0    00  00  00   00     84     1E     background only
;   1    30  C1  0B   00     02     1E     right half repeats the left
;   2    30  C1  0B   01     04     2C     right half reflected
;   3    30  C1  0B   02     06     3A     score mode: left half COLUP0, right half COLUP1
;   4    30  C1  0B   03     08     3A     score mode, reflected
;   5    F0  FF  FF   00     9A     36     every playfield bit on
;   6    10  81  81   00     A2     5E     single bits at the ends of each register
;   7    10  81  81   35     B2     6E     the same reflected (priority and ball-size bits set too)
;   8    00  00  00   00     --     --     COLUBK $44 before pixel 0, $C6 by a store ending at
;                                          cycle 42 (pixel 57), $1C by one ending at cycle 51
;                                          (pixel 84): pixels 0-59 $44, 60-83 $C6, 84-159 $1C
;   9    30  C1  0B   00     72     0C     left half as band 1; mid-line stores give the right
;                                          half PF0 C0 (cycle 30), PF1 18 (cycle 45), PF2 A0 (cycle 58)
;  10    00  FF  00   00     06     --     COLUPF per line: band line k (1-15) has (16-k)*16 + 8
;  11    00  00  00   00     0E     1E     background only

    processor 6502
    include "vcs.h"

    SEG code
    ORG $F000

; BAND pf0, pf1, pf2, ctrlpf, colubk, colupf: the band's blank first line, up to its end.
    MAC BAND
    lda #2
    sta VBLANK
    lda #{1}
    sta PF0
    lda #{2}
    sta PF1
    lda #{3}
    sta PF2
    lda #{4}
    sta CTRLPF
    lda #{5}
    sta COLUBK
    lda #{6}
    sta COLUPF
    ENDM

; DRAWN_LINES: the band's 15 drawn lines with the registers as they stand.
    MAC DRAWN_LINES
    ldy #15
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
    lda #$46
    sta COLUP0
    lda #$C8
    sta COLUP1

Frame:
    VERTICAL_SYNC
    WAIT_LINES 36
    sta WSYNC       ; the 37th: the picture starts at cycle 0 of line 41

    ; Each band starts at cycle 0 of its blank line.
    BAND $00, $00, $00, $00, $84, $1E
    DRAWN_LINES
    BAND $30, $C1, $0B, $00, $02, $1E
    DRAWN_LINES
    BAND $30, $C1, $0B, $01, $04, $2C
    DRAWN_LINES
    BAND $30, $C1, $0B, $02, $06, $3A
    DRAWN_LINES
    BAND $30, $C1, $0B, $03, $08, $3A
    DRAWN_LINES
    BAND $F0, $FF, $FF, $00, $9A, $36
    DRAWN_LINES
    BAND $10, $81, $81, $00, $A2, $5E
    DRAWN_LINES
    BAND $10, $81, $81, $35, $B2, $6E
    DRAWN_LINES

    ; Band 8: three background colours in one line.
    BAND $00, $00, $00, $00, $44, $1E
    ldy #15
MidLineColour:
    sta WSYNC
    lda #0          ; 2
    sta VBLANK      ; 5
    lda #$44        ; 7
    sta COLUBK      ; 10
    SLEEP 27        ; 37
    lda #$C6        ; 39
    sta COLUBK      ; 42: runs at pixel 3 * 42 - 69 = 57, seen from group 60 on
    lda #$1C        ; 44
    SLEEP 4         ; 48
    sta COLUBK      ; 51: runs at pixel 84, seen from there on
    dey
    bne MidLineColour
    sta WSYNC

    ; Band 9: a different right half through stores between the halves.
    BAND $30, $C1, $0B, $00, $72, $0C
    ldy #15
Asymmetric:
    sta WSYNC
    lda #0          ; 2
    sta VBLANK      ; 5
    lda #$30        ; 7
    sta PF0         ; 10
    lda #$C1        ; 12
    sta PF1         ; 15
    lda #$0B        ; 17
    sta PF2         ; 20
    lda #$C0        ; 22
    SLEEP 5         ; 27
    sta PF0         ; 30: pixel 21, after the left PF0 (0-15), before the right one (80)
    lda #$18        ; 32
    SLEEP 10        ; 42
    sta PF1         ; 45: pixel 66, between the left PF1 (16-47) and the right one (96)
    lda #$A0        ; 47
    SLEEP 8         ; 55
    sta PF2         ; 58: pixel 105, between the left PF2 (48-79) and the right one (128)
    dey
    bne Asymmetric
    sta WSYNC

    ; Band 10: a playfield colour per line.
    BAND $00, $FF, $00, $00, $06, $1E
    ldy #15
Gradient:
    sta WSYNC
    lda #0          ; 2
    sta VBLANK      ; 5
    tya             ; 7
    asl             ; 9
    asl             ; 11
    asl             ; 13
    asl             ; 15
    ora #8          ; 17
    sta COLUPF      ; 20
    dey
    bne Gradient
    sta WSYNC

    BAND $00, $00, $00, $00, $0E, $1E
    DRAWN_LINES

    ; Overscan: lines 233-262.
    lda #2
    sta VBLANK
    WAIT_LINES 30
    jmp Frame

    VECTORS Reset
