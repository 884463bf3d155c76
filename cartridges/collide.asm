; collide.asm: collision latches read into RAM (4 KB).
;
; Frame of 262 lines: lines 1-3 vertical sync, 4-40 vertical blank, 41-232 picture,
; 233-262 overscan; frame line L lands on surface row L - 1.
;
; The picture holds four tests of 48 lines each (test n starts at row 40 + 48n):
;   line 1   blank: every object and the playfield off, sizes set
;   line 2   blank: objects placed by strobes (all still off, so nothing collides)
;   line 3   blank: CXCLR, then the test's graphics on
;   4-47     44 lines with the test's objects (drawn for tests A-C, blanked for test D)
;   line 48  the eight collision registers CXM0P, CXM1P, CXP0FB, CXP1FB, CXM0FB,
;            CXM1FB, CXBLPF, CXPPMM read into RAM, in that order:
;            test A at $80-$87, B at $88-$8F, C at $90-$97, D at $98-$9F.
; COLUBK $02, COLUP0 $1A, COLUP1 $86, COLUPF $5C. Pixels of the objects (GRPx = $FF):
;   A: M0 26, P0 36-51 (double), P1 45-52, M1 86-93, ball 140, PF2 $08 (60-63, 140-143)
;      -> P0-P1 and BL-PF only: CXPPMM $80, CXBLPF $80, the rest $00
;   B: as A but P0 36-43 (single) and PF2 $10 (64-67, 144-147) -> nothing overlaps, all $00
;   C: P0 27-58 and P1 36-67 (quad), M0 52-59, M1 53-60, ball 55-62 (each 8 wide, moved
;      there by one HMOVE), every playfield bit on -> every pair: CXBLPF $80, the rest $C0
;   D: P0 27-42 (double), P1 36-43, M0 44-51 (8 wide), M1 51, no ball or playfield, all
;      lines blanked by VBLANK -> P0-P1 and M0-M1: CXPPMM $C0, the rest $00

    processor 6502
    include "vcs.h"

    SEG code
    ORG $F000

; OBJECTS_OFF nusiz0, nusiz1, ctrlpf: test line 1.
    MAC OBJECTS_OFF
    lda #2
    sta VBLANK
    lda #0
    sta GRP0
    sta GRP1
    sta ENAM0
    sta ENAM1
    sta ENABL
    sta PF0
    sta PF1
    sta PF2
    lda #{1}
    sta NUSIZ0
    lda #{2}
    sta NUSIZ1
    lda #{3}
    sta CTRLPF
    sta WSYNC
    ENDM

; TEST_LINES vblank: test lines 4-47 with VBLANK written as given.
    MAC TEST_LINES
    ldy #44
.line
    sta WSYNC
    lda #{1}
    sta VBLANK
    dey
    bne .line
    sta WSYNC
    ENDM

; READ_COLLISIONS base: test line 48.
    MAC READ_COLLISIONS
    lda CXM0P
    sta {1}
    lda CXM1P
    sta {1}+1
    lda CXP0FB
    sta {1}+2
    lda CXP1FB
    sta {1}+3
    lda CXM0FB
    sta {1}+4
    lda CXM1FB
    sta {1}+5
    lda CXBLPF
    sta {1}+6
    lda CXPPMM
    sta {1}+7
    sta WSYNC
    ENDM

; PLACE_AB: test line 2 of tests A and B.
    MAC PLACE_AB
    SLEEP 27        ; 27
    sta RESM0       ; 30: pixel 26
    sta RESP0       ; 33: pixel 36
    sta RESP1       ; 36: pixel 45
    SLEEP 11        ; 47
    sta RESM1       ; 50: pixel 86
    SLEEP 15        ; 65
    sta RESBL       ; 68: pixel 140
    sta WSYNC
    ENDM

; GRAPHICS_AB pf2: test line 3 of tests A and B.
    MAC GRAPHICS_AB
    sta CXCLR
    lda #$FF
    sta GRP0
    sta GRP1
    lda #2
    sta ENAM0
    sta ENAM1
    sta ENABL
    lda #{1}
    sta PF2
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

    ; Test A.
    OBJECTS_OFF $05, $30, $00
    PLACE_AB
    GRAPHICS_AB $08
    TEST_LINES 0
    READ_COLLISIONS $80

    ; Test B.
    OBJECTS_OFF $00, $30, $00
    PLACE_AB
    GRAPHICS_AB $10
    TEST_LINES 0
    READ_COLLISIONS $88

    ; Test C.
    OBJECTS_OFF $37, $37, $30
    SLEEP 27        ; 27
    sta RESP0       ; 30: pixel 27
    sta RESP1       ; 33: pixel 36
    sta RESM0       ; 36: pixel 44, moved to 52
    sta RESM1       ; 39: pixel 53
    sta RESBL       ; 42: pixel 62, moved to 55
    lda #$80
    sta HMM0        ; +8
    lda #$00
    sta HMM1
    lda #$70
    sta HMBL        ; -7
    sta HMOVE
    sta HMCLR
    sta WSYNC
    sta CXCLR
    lda #$F0
    sta PF0
    lda #$FF
    sta PF1
    sta PF2
    sta GRP0
    sta GRP1
    lda #2
    sta ENAM0
    sta ENAM1
    sta ENABL
    TEST_LINES 0
    READ_COLLISIONS $90

    ; Test D.
    OBJECTS_OFF $35, $00, $00
    SLEEP 27        ; 27
    sta RESP0       ; 30: pixel 27
    sta RESP1       ; 33: pixel 36
    sta RESM0       ; 36: pixel 44
    sta RESM1       ; 39: pixel 53, moved to 51
    lda #$20
    sta HMM1        ; -2
    sta HMOVE
    sta HMCLR
    sta WSYNC
    sta CXCLR
    lda #$FF
    sta GRP0
    sta GRP1
    lda #2
    sta ENAM0
    sta ENAM1
    TEST_LINES 2
    READ_COLLISIONS $98

    ; Overscan: lines 233-262.
    lda #2
    sta VBLANK
    WAIT_LINES 30
    jmp Frame

    VECTORS Reset
