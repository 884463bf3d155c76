; Long-run check: never writes VSYNC, so every frame runs its full 299 lines. Each line changes
; the background and playfield colours and moves player 0 so that the renderer keeps working.
        processor 6502
VBLANK  = $01
WSYNC   = $02
COLUPF  = $08
COLUBK  = $09
PF1     = $0E
RESP0   = $10
GRP0    = $1B
HMP0    = $20
HMOVE   = $2A

        seg code
        org $F000
Start   sei
        cld
        ldx #$FF
        txs
        lda #0
        sta VBLANK
        lda #$AA
        sta PF1
        sta GRP0
        lda #$10
        sta HMP0
Line    sta WSYNC
        sta HMOVE
        stx COLUBK
        txa
        eor #$FF
        sta COLUPF
        inx
        bne Line
        sta RESP0
        jmp Line

        org $FFFC
        .word Start
        .word Start
