; Long-run check: an 8 KB image in the F8 scheme whose every data access is a hot spot. Both
; banks hold the same code, so each instruction runs in the bank the one before it selected.
        processor 6502
BANK0   = $FFF8
BANK1   = $FFF9

        mac BANKCODE
Start{1} lda BANK1
        lda BANK0
        sta BANK1
        sta BANK0
        inc BANK1               ; read and write: two switches to bank 1
        ldx #1
        lda BANK0,x             ; indexed: bank 1
        ldy BANK0
        bit BANK1
        dec BANK0
        jmp Start{1}
        org $0FFC + {2}
        rorg $FFFC
        .word Start{1}
        .word Start{1}
        endm

        seg code
        org $0000
        rorg $F000
        BANKCODE 0, $0000
        org $1000
        rorg $F000
        BANKCODE 1, $1000
