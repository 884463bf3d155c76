; Long-run check: every instruction but the closing jump writes WSYNC, so the processor runs one
; instruction per line and never writes VSYNC.
        processor 6502
WSYNC   = $02

        seg code
        org $F000
Start   repeat 2043
        sta WSYNC
        repend
        jmp Start

        org $FFFC
        .word Start
        .word Start
