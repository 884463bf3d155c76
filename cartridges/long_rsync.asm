; Long-run check: writes RSYNC on every line, never WSYNC, and VSYNC once every 262 lines.
        processor 6502
VSYNC   = $00
RSYNC   = $03
COLUBK  = $09

        seg code
        org $F000
Start   sei
        cld
        ldx #$FF
        txs
Frame   lda #2
        sta VSYNC
        lda #0
        sta VSYNC
        ldy #131                ; two lines per pass: 262 lines
Line    sta RSYNC
        stx COLUBK
        inx
        ldx #12                 ; about 70 cycles to the next RSYNC
Delay   dex
        bne Delay
        sta RSYNC
        ldx #13
Delay2  dex
        bne Delay2
        dey
        bne Line
        jmp Frame

        org $FFFC
        .word Start
        .word Start
