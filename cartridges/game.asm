; game.asm: "Orchard", our own catch game for one or two players (4 KB).
;
; Apples (the ball) fall from the top at random places, faster as more are caught. The
; left joystick moves the yellow basket (player 0), the right joystick the blue one
; (player 1). A catch scores a point for that basket (shown at the top, left score yellow,
; right score blue) with a high beep; an apple that reaches the ground costs one of the
; four shared lives (the marks in the ground) with a noise. With no lives left the ground
; turns red and the apples stop. Game Reset (SWCHB bit 0) starts a new game.
;
; Frame of 262 lines paced by the RIOT timer: lines 1-3 vertical sync, 4-40 vertical
; blank (TIM64T 43: game logic, object placement), 41-232 picture, 233-262 overscan
; (TIM64T 35: collisions, sound). Frame line L lands on surface row L - 1; the picture
; lines (0-191 below) are rows 40-231.
;   picture 0-1       background
;   picture 2-11      scores: five font rows of two lines, playfield in score mode
;   picture 12        blank (VBLANK)
;   picture 13-15     background
;   picture 16-175    play area, 160 lines: the apple, 4 wide and 4 lines tall;
;                     baskets (double width, six rows of two lines) on 164-175
;   picture 176       blank (VBLANK)
;   picture 177-180   ground (every playfield bit)
;   picture 181-183   ground with the lives left as marks in PF1
;   picture 184-191   background
;
; RAM: $80 frame count, $81 random byte, $82 basket 0 x, $83 basket 1 x, $84 apple x,
; $85 apple line in the play area (0-159; 200 when there is none), $86 score 0 and $87
; score 1 (BCD), $88 lives, $89 catches so far, $8A-$8B sound timers, $8C catches seen
; in the last frame (bit 7 basket 0, bit 6 basket 1), $8D ground colour, $8E-$97 score
; graphics, $98-$9B scratch.

    processor 6502
    include "vcs.h"

PLAY_LINES = 160
BASKET_LINE = 148       ; play-area line of the baskets' top row
APPLE_HEIGHT = 4
NO_APPLE = 200
START_LIVES = 4
BACKGROUND = $80
APPLE_COLOUR = $36
GROUND_COLOUR = $C4
GAME_OVER_COLOUR = $42

    SEG.U variables
    ORG $80
FrameCount      ds 1
Random          ds 1
Basket0X        ds 1
Basket1X        ds 1
AppleX          ds 1
AppleLine       ds 1
Score0          ds 1
Score1          ds 1
Lives           ds 1
Catches         ds 1
Sound0Timer     ds 1
Sound1Timer     ds 1
Caught          ds 1
GroundColour    ds 1
Score0Graphics  ds 5
Score1Graphics  ds 5
OnesRow         ds 1
TensRow         ds 1
Tens            ds 1
RowsLeft        ds 1

    SEG code
    ORG $F000

Reset:
    CLEAR_MACHINE
    lda #$5A
    sta Random
    jsr NewGame
    lda #$1C
    sta COLUP0
    lda #$86
    sta COLUP1
    lda #BACKGROUND
    sta COLUBK
    lda #$05        ; double-width baskets
    sta NUSIZ0
    sta NUSIZ1

Frame:
    SUBROUTINE
    VERTICAL_SYNC
    lda #43
    sta TIM64T
    inc FrameCount

    lda SWCHB
    lsr             ; Game Reset into the carry
    bcs .noReset
    jsr NewGame
.noReset
    jsr MoveBaskets
    lda Lives
    beq .gameOver
    jsr Score
    jsr MoveApple
.gameOver
    jsr PrepareScores

    lda Basket0X
    ldx #0
    jsr PlaceObject
    lda Basket1X
    ldx #1
    jsr PlaceObject
    lda AppleX
    ldx #4
    jsr PlaceObject
    sta WSYNC
    sta HMOVE
    lda #APPLE_COLOUR
    sta COLUPF
    lda #$22        ; score mode, apple 4 wide
    sta CTRLPF
    lda #0
    sta PF0
    sta PF1
    sta PF2
    ; The apple enable of play-area line 0.
    sec
    sbc AppleLine
    cmp #APPLE_HEIGHT
    ldx #0
    bcs .hidden
    ldx #2
.hidden

WaitVerticalBlank:
    lda INTIM
    bne WaitVerticalBlank
    sta WSYNC       ; end of line 40
    sta VBLANK      ; A = 0: picture line 0
    sta WSYNC
    sta WSYNC       ; picture lines 0-1

    ; Scores: PF1 from the left score, then the right score between the halves.
    ldy #0
ScoreRow:
    lda Score0Graphics,y    ; 4 (7 after the BNE)
    sta PF1                 ; 7
    SLEEP 31                ; 38
    lda Score1Graphics,y    ; 42
    sta PF1                 ; 45: pixel 66, between the left PF1 (16-47) and the right one (96)
    sta WSYNC
    lda Score0Graphics,y
    sta PF1
    SLEEP 31
    lda Score1Graphics,y
    sta PF1
    iny
    cpy #5
    sta WSYNC
    bne ScoreRow

    ; Picture line 12: blank while the playfield is set for the play area.
    lda #2
    sta VBLANK
    lda #0
    sta PF1
    lda #$21        ; reflected, apple 4 wide
    sta CTRLPF
    sta WSYNC
    lda #0
    sta VBLANK
    sta WSYNC
    sta WSYNC
    ldy #0
    sta WSYNC       ; picture lines 13-15

    ; Play area, lines 0-147: the apple alone. X holds this line's enable.
PlayLine:
    stx ENABL       ; in the horizontal blank
    iny
    tya
    sec
    sbc AppleLine
    cmp #APPLE_HEIGHT
    ldx #0
    bcs .off
    ldx #2
.off
    cpy #BASKET_LINE
    sta WSYNC
    bne PlayLine

    ; Lines 148-159: the baskets too.
BasketLine:
    SUBROUTINE
    stx ENABL
    lda BasketGraphics - BASKET_LINE,y
    sta GRP0
    sta GRP1
    iny
    tya
    sec
    sbc AppleLine
    cmp #APPLE_HEIGHT
    ldx #0
    bcs .off
    ldx #2
.off
    cpy #PLAY_LINES
    sta WSYNC
    bne BasketLine

    ; Picture line 176: blank while the ground is set.
    lda #2
    sta VBLANK
    lda #0
    sta GRP0
    sta GRP1
    sta ENABL
    lda GroundColour
    sta COLUPF
    lda #$F0
    sta PF0
    lda #$FF
    sta PF1
    sta PF2
    ldx Lives
    ldy #4
    sta WSYNC
Ground:
    lda #0
    sta VBLANK
    dey
    sta WSYNC
    bne Ground      ; picture lines 177-180
    lda #0
    sta PF0
    sta PF2
    lda LivesMarks,x
    sta PF1
    sta WSYNC
    sta WSYNC
    sta WSYNC       ; picture lines 181-183
    lda #0
    sta PF1
    ldx #8
Bottom:
    sta WSYNC
    dex
    bne Bottom      ; picture lines 184-191

    ; Overscan.
    lda #2
    sta VBLANK
    lda #35
    sta TIM64T
    lda CXP0FB      ; bit 6: basket 0 touched the apple
    and #$40
    asl
    sta Caught
    lda CXP1FB      ; bit 6: basket 1
    and #$40
    ora Caught
    sta Caught
    sta CXCLR
    jsr PlaySounds
WaitOverscan:
    lda INTIM
    bne WaitOverscan
    sta WSYNC       ; end of line 262
    jmp Frame

; --- Game logic, in the vertical blank.

NewGame:
    SUBROUTINE
    lda #0
    sta Score0
    sta Score1
    sta Catches
    sta Caught
    lda #START_LIVES
    sta Lives
    lda #GROUND_COLOUR
    sta GroundColour
    lda #30
    sta Basket0X
    lda #110
    sta Basket1X
    jmp DropApple

; A new apple at the top, at x 16-143.
DropApple:
    SUBROUTINE
    lda Random
    lsr
    bcc .noTap
    eor #$B4
.noTap
    sta Random
    and #$7F
    clc
    adc #16
    sta AppleX
    lda #0
    sta AppleLine
    rts

; A catch seen last frame scores for the basket (or both) and drops a new apple.
Score:
    SUBROUTINE
    lda Caught
    beq .none
    sed
    bit Caught
    bpl .notLeft
    lda Score0
    clc
    adc #1
    sta Score0
.notLeft
    bit Caught
    bvc .notRight
    lda Score1
    clc
    adc #1
    sta Score1
.notRight
    cld
    inc Catches
    lda #0
    sta Caught
    lda #$04        ; a high square-wave beep on channel 0
    sta AUDC0
    lda #6
    sta AUDF0
    lda #12
    sta AUDV0
    lda #8
    sta Sound0Timer
    jmp DropApple
.none
    rts

; The apple falls 1 + catches / 8 lines a frame (at most 4); past the baskets it is lost.
MoveApple:
    SUBROUTINE
    lda Catches
    lsr
    lsr
    lsr
    cmp #3
    bcc .slow
    lda #3
.slow
    sec             ; + 1
    adc AppleLine
    sta AppleLine
    cmp #PLAY_LINES
    bcc .falling
    dec Lives
    lda #$08        ; noise on channel 1
    sta AUDC1
    lda #20
    sta AUDF1
    lda #12
    sta AUDV1
    lda #20
    sta Sound1Timer
    lda Lives
    bne .again
    lda #GAME_OVER_COLOUR
    sta GroundColour
    lda #NO_APPLE
    sta AppleLine
    rts
.again
    jmp DropApple
.falling
    rts

; Left joystick moves basket 0, right joystick basket 1, two pixels a frame within 0-140.
MoveBaskets:
    SUBROUTINE
    lda SWCHA
    ldx #0
    jsr MoveOne
    lda SWCHA
    asl
    asl
    asl
    asl
    ldx #1
; A = joystick bits in the high nibble (right, left, down, up), X = basket.
MoveOne:
    SUBROUTINE
    asl
    bcs .notRight
    ldy Basket0X,x
    cpy #140
    bcs .notRight
    inc Basket0X,x
    inc Basket0X,x
.notRight
    asl
    bcs .notLeft
    ldy Basket0X,x
    cpy #2
    bcc .notLeft
    dec Basket0X,x
    dec Basket0X,x
.notLeft
    rts

; Score graphics: per font row, the tens digit in the high nibble and the ones digit in the low.
PrepareScores:
    SUBROUTINE
    ldx #0
    lda Score0
    jsr DigitRows
    ldx #5
    lda Score1
; A = BCD score, X = its first byte in Score0Graphics.
DigitRows:
    SUBROUTINE
    pha
    and #$0F
    tay
    lda Times5,y
    sta OnesRow
    pla
    lsr
    lsr
    lsr
    lsr
    tay
    lda Times5,y
    tay                 ; Y = the tens digit's font row
    lda #5
    sta RowsLeft
.row
    lda Font,y
    and #$F0
    sta Tens
    sty TensRow
    ldy OnesRow
    lda Font,y
    and #$0F
    ora Tens
    sta Score0Graphics,x
    inc OnesRow
    ldy TensRow
    iny
    inx
    dec RowsLeft
    bne .row
    rts

; Sound timers: each channel is silenced when its timer runs out.
PlaySounds:
    SUBROUTINE
    lda Sound0Timer
    beq .quiet0
    dec Sound0Timer
    bne .quiet0
    lda #0
    sta AUDV0
.quiet0
    lda Sound1Timer
    beq .quiet1
    dec Sound1Timer
    bne .quiet1
    lda #0
    sta AUDV1
.quiet1
    rts

    include "place_object.h"

; --- Tables.
Times5:
    .byte 0, 5, 10, 15, 20, 25, 30, 35, 40, 45

; Digits 0-9, five rows each, the pattern in both nibbles.
Font:
    .byte $EE, $AA, $AA, $AA, $EE   ; 0
    .byte $22, $22, $22, $22, $22   ; 1
    .byte $EE, $22, $EE, $88, $EE   ; 2
    .byte $EE, $22, $66, $22, $EE   ; 3
    .byte $AA, $AA, $EE, $22, $22   ; 4
    .byte $EE, $88, $EE, $22, $EE   ; 5
    .byte $EE, $88, $EE, $AA, $EE   ; 6
    .byte $EE, $22, $22, $22, $22   ; 7
    .byte $EE, $AA, $EE, $AA, $EE   ; 8
    .byte $EE, $AA, $EE, $22, $EE   ; 9

; Basket rows, top row first, two lines each.
BasketGraphics:
    .byte %10000001, %10000001
    .byte %10000001, %10000001
    .byte %11000011, %11000011
    .byte %11111111, %11111111
    .byte %01111110, %01111110
    .byte %00111100, %00111100

LivesMarks:
    .byte $00, $80, $A0, $A8, $AA

    VECTORS Reset
