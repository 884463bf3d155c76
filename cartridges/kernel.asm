; kernel.asm: a game-like two-line kernel, the benchmark cartridge (4 KB).
;
; Frame of 262 lines, paced like a game by the RIOT timer: lines 1-3 vertical sync,
; 4-40 vertical blank (TIM64T 43; game logic and the placement of all five objects run
; here), 41-232 picture, 233-262 overscan (TIM64T 35). Frame line L lands on surface row
; L - 1, so the picture fills rows 40-231.
;
; The picture is 96 line pairs; pair index y runs from 95 (top, rows 40-41) down to 0
; (bottom, rows 230-231), so pair y covers rows 40 + 2 * (95 - y) and the row after it.
;   line A of a pair: GRP0 from player 0's column, PF0-PF2 from the A tables, and ENABL,
;                     ENAM1, ENAM0 set through the stack (PHP onto the TIA registers)
;                     when y equals the ball's, missile 1's or missile 0's pair
;   line B of a pair: GRP1 from player 1's column, PF0-PF2 from the B tables
; Playfield (reflected, ball 4 wide): a border (PF0 $F0 on the top and bottom pair, $30
; on the others), cave walls in PF1 that change width down the screen, and blocks in PF2
; that differ between lines A and B.
;
; Objects (the player sprite is 8 pairs, 16 lines, tall):
;   player 0 (COLUP0 $1E): moved by the left joystick, one pixel or one pair per frame
;   player 1 (COLUP1 $86): bounces left and right on pair 70
;   missile 0 (2 wide): runs right along pair 60, two pixels per frame
;   missile 1 (4 wide): falls down at x 120, one pair per frame
;   ball: bounces diagonally
; Background: COLUBK $90, or $42 while the left fire button is held. Playfield: COLUPF $C6.
;
; RAM: $80 frame count, $81 player 0 x (1-150), $82 player 0 pair (0-88), $83 player 1 x,
; $84 player 1 step (+1/-1), $85 missile 0 x, $86 missile 1 pair, $87 ball x, $88 ball
; pair, $89 ball x step, $8A ball pair step, $8B background colour, $8C CXPPMM of the
; last frame, $8D-$90 player column pointers.
; A coordinate x places a player at pixel x + 3 and a missile or the ball at x + 2.

    processor 6502
    include "vcs.h"

SPRITE_HEIGHT = 8
PLAYER1_PAIR = 70
MISSILE0_PAIR = 60
MISSILE1_X = 120

    SEG.U variables
    ORG $80
FrameCount      ds 1
Player0X        ds 1
Player0Pair     ds 1
Player1X        ds 1
Player1Step     ds 1
Missile0X       ds 1
Missile1Pair    ds 1
BallX           ds 1
BallPair        ds 1
BallXStep       ds 1
BallPairStep    ds 1
Background      ds 1
Collisions      ds 1
Player0Pointer  ds 2
Player1Pointer  ds 2

    SEG code
    ORG $F000

Reset:
    CLEAR_MACHINE
    lda #76
    sta Player0X
    lda #20
    sta Player0Pair
    lda #30
    sta Player1X
    lda #1
    sta Player1Step
    sta BallXStep
    sta BallPairStep
    lda #100
    sta BallX
    lda #40
    sta BallPair
    lda #95
    sta Missile1Pair
    lda #$1E
    sta COLUP0
    lda #$86
    sta COLUP1
    lda #$C6
    sta COLUPF
    lda #$21
    sta CTRLPF
    lda #$10
    sta NUSIZ0
    lda #$20
    sta NUSIZ1

Frame:
    VERTICAL_SYNC
    lda #43
    sta TIM64T

    inc FrameCount
    jsr MovePlayer0
    jsr MoveOthers

    ; Background from the fire button.
    lda #$90
    bit INPT4
    bmi .released
    lda #$42
.released
    sta Background
    sta COLUBK

    ; Column pointers: pair y shows column byte 96 - pair + y.
    lda #<[Player0Column + 96]
    sec
    sbc Player0Pair
    sta Player0Pointer
    lda #>[Player0Column + 96]
    sbc #0
    sta Player0Pointer+1
    lda #<[Player1Column + 96 - PLAYER1_PAIR]
    sta Player1Pointer
    lda #>[Player1Column + 96 - PLAYER1_PAIR]
    sta Player1Pointer+1

    ; One line per object, then the fine motion.
    lda Player0X
    ldx #0
    jsr PlaceObject
    lda Player1X
    ldx #1
    jsr PlaceObject
    lda Missile0X
    ldx #2
    jsr PlaceObject
    lda #MISSILE1_X
    ldx #3
    jsr PlaceObject
    lda BallX
    ldx #4
    jsr PlaceObject
    sta WSYNC
    sta HMOVE

    ldx #ENABL
    txs             ; the PHPs of line A land on ENABL, ENAM1, ENAM0
WaitVerticalBlank:
    lda INTIM
    bne WaitVerticalBlank
    ldy #95
    sta WSYNC       ; end of line 40
    sta VBLANK      ; A = 0: the picture starts
    ; Line A begins at cycle 3, after the BPL of the loop or the VBLANK store.
LineA:
    lda (Player0Pointer),y
    sta GRP0
    lda PlayfieldA0,y
    sta PF0
    lda PlayfieldA1,y
    sta PF1
    lda PlayfieldA2,y
    sta PF2
    cpy BallPair
    php             ; ENABL bit 1 = Z
    cpy Missile1Pair
    php             ; ENAM1
    cpy #MISSILE0_PAIR
    php             ; ENAM0
    ldx #ENABL
    txs
    sta WSYNC
    ; Line B.
    lda (Player1Pointer),y
    sta GRP1
    lda PlayfieldB0,y
    sta PF0
    lda PlayfieldB1,y
    sta PF1
    lda PlayfieldB2,y
    sta PF2
    dey
    sta WSYNC
    bpl LineA

    ; Overscan: lines 233-262.
    lda #2
    sta VBLANK
    lda #35
    sta TIM64T
    ldx #$FF
    txs
    lda #0
    sta GRP0
    sta GRP1
    sta ENAM0
    sta ENAM1
    sta ENABL
    lda CXPPMM
    sta Collisions
    sta CXCLR
WaitOverscan:
    lda INTIM
    bne WaitOverscan
    sta WSYNC       ; end of line 262
    jmp Frame

    include "place_object.h"

; Player 0 follows the joystick: right/left one pixel, up/down one pair.
MovePlayer0:
    lda SWCHA
    asl
    bcs .notRight
    ldx Player0X
    cpx #150
    bcs .notRight
    inc Player0X
.notRight
    asl
    bcs .notLeft
    ldx Player0X
    cpx #2
    bcc .notLeft
    dec Player0X
.notLeft
    asl
    bcs .notDown
    ldx Player0Pair
    beq .notDown
    dec Player0Pair
.notDown
    asl
    bcs .notUp
    ldx Player0Pair
    cpx #88
    bcs .notUp
    inc Player0Pair
.notUp
    rts

MoveOthers:
    ; Player 1 bounces between x 10 and 140.
    lda Player1X
    clc
    adc Player1Step
    sta Player1X
    cmp #10
    beq .turn1
    cmp #140
    bne .player1Done
.turn1
    lda #0
    sec
    sbc Player1Step
    sta Player1Step
.player1Done
    ; Missile 0 runs right and wraps at 160.
    lda Missile0X
    clc
    adc #2
    cmp #160
    bcc .missile0Done
    lda #0
.missile0Done
    sta Missile0X
    ; Missile 1 falls and starts again at the top.
    dec Missile1Pair
    bpl .missile1Done
    lda #95
    sta Missile1Pair
.missile1Done
    ; The ball bounces off x 2 and 155 and pairs 1 and 94.
    lda BallX
    clc
    adc BallXStep
    sta BallX
    cmp #2
    beq .turnX
    cmp #155
    bne .ballXDone
.turnX
    lda #0
    sec
    sbc BallXStep
    sta BallXStep
.ballXDone
    lda BallPair
    clc
    adc BallPairStep
    sta BallPair
    cmp #1
    beq .turnY
    cmp #94
    bne .ballYDone
.turnY
    lda #0
    sec
    sbc BallPairStep
    sta BallPairStep
.ballYDone
    rts

; --- Tables, each on its own page so that indexed reads never cross one.
    ALIGN 256
PlayfieldA0:
PAIR SET 0
    REPEAT 96
    IF PAIR == 0 || PAIR == 95
        .byte $F0
    ELSE
        .byte $30
    ENDIF
PAIR SET PAIR + 1
    REPEND
PlayfieldB0 = PlayfieldA0

; Cave walls: 0-5 bits of PF1 from the left, a triangle wave over 12 pairs.
PlayfieldA1:
PAIR SET 0
    REPEAT 96
WALL SET PAIR % 12
    IF WALL > 6
WALL SET 12 - WALL
    ENDIF
WALL SET WALL - 1
    IF WALL < 0
WALL SET 0
    ENDIF
    .byte [$FF << [8 - WALL]] & $FF
PAIR SET PAIR + 1
    REPEND

    ALIGN 256
; Line B keeps the walls one bit wider.
PlayfieldB1:
PAIR SET 0
    REPEAT 96
WALL SET PAIR % 12
    IF WALL > 6
WALL SET 12 - WALL
    ENDIF
    .byte [$FF << [8 - WALL]] & $FF
PAIR SET PAIR + 1
    REPEND

; Blocks in PF2: four pairs out of every 16, bits 4-7 on line A, bits 2-5 on line B.
PlayfieldA2:
PAIR SET 0
    REPEAT 96
    IF [PAIR % 16] < 4
        .byte $F0
    ELSE
        .byte $00
    ENDIF
PAIR SET PAIR + 1
    REPEND

    ALIGN 256
PlayfieldB2:
PAIR SET 0
    REPEAT 96
    IF [PAIR % 16] < 4
        .byte $3C
    ELSE
        .byte $00
    ENDIF
PAIR SET PAIR + 1
    REPEND

; Player columns: 96 empty pairs, the sprite (its bottom row first), 96 empty pairs.
Player0Column:
    ds 96, 0
    .byte %01100110
    .byte %00100100
    .byte %00111100
    .byte %10111101
    .byte %11111111
    .byte %01011010
    .byte %00111100
    .byte %00011000
    ds 96, 0

    ALIGN 256
Player1Column:
    ds 96, 0
    .byte %10000001
    .byte %01000010
    .byte %11111111
    .byte %11011011
    .byte %11111111
    .byte %01111110
    .byte %00111100
    .byte %00011000
    ds 96, 0

    VECTORS Reset
