; Long-run check: the processor jams at its first instruction, so every frame ends at once.
        processor 6502
        seg code
        org $F000
Start   .byte $02               ; JAM

        org $FFFC
        .word Start
        .word Start
