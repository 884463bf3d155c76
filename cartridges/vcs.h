; Register addresses of the console's TIA and RIOT chips, and a few macros
; shared by our test cartridges.

; --- TIA write registers
VSYNC   = $00   ; bit 1: vertical sync on
VBLANK  = $01   ; bit 1: vertical blank on, bit 7: dump paddle latches
WSYNC   = $02   ; strobe: halt the CPU until the end of the line
RSYNC   = $03   ; strobe: reset the horizontal counter (never used by us)
NUSIZ0  = $04   ; player/missile 0 copies and sizes
NUSIZ1  = $05
COLUP0  = $06
COLUP1  = $07
COLUPF  = $08
COLUBK  = $09
CTRLPF  = $0A   ; bit 0 reflect, bit 1 score, bit 2 playfield priority, bits 4-5 ball size
REFP0   = $0B   ; bit 3: reflect player 0
REFP1   = $0C
PF0     = $0D   ; bits 4-7
PF1     = $0E
PF2     = $0F
RESP0   = $10   ; strobes: place the object at the beam
RESP1   = $11
RESM0   = $12
RESM1   = $13
RESBL   = $14
AUDC0   = $15
AUDC1   = $16
AUDF0   = $17
AUDF1   = $18
AUDV0   = $19
AUDV1   = $1A
GRP0    = $1B
GRP1    = $1C
ENAM0   = $1D   ; bit 1: missile 0 on
ENAM1   = $1E
ENABL   = $1F
HMP0    = $20   ; bits 4-7: horizontal motion applied by HMOVE
HMP1    = $21
HMM0    = $22
HMM1    = $23
HMBL    = $24
VDELP0  = $25   ; bit 0: draw the delayed copy of GRP0
VDELP1  = $26
VDELBL  = $27
RESMP0  = $28   ; bit 1: lock missile 0 to player 0
RESMP1  = $29
HMOVE   = $2A   ; strobe: apply the motions
HMCLR   = $2B   ; strobe: clear the motions
CXCLR   = $2C   ; strobe: clear the collision latches

; --- TIA read registers (bits 7 and 6)
CXM0P   = $00   ; M0-P1, M0-P0
CXM1P   = $01   ; M1-P0, M1-P1
CXP0FB  = $02   ; P0-PF, P0-BL
CXP1FB  = $03   ; P1-PF, P1-BL
CXM0FB  = $04   ; M0-PF, M0-BL
CXM1FB  = $05   ; M1-PF, M1-BL
CXBLPF  = $06   ; BL-PF, unused
CXPPMM  = $07   ; P0-P1, M0-M1
INPT0   = $08   ; paddle latches
INPT1   = $09
INPT2   = $0A
INPT3   = $0B
INPT4   = $0C   ; bit 7 clear: left fire button pressed
INPT5   = $0D   ; bit 7 clear: right fire button pressed

; --- RIOT
SWCHA   = $280  ; joysticks, 0 = pressed: bits 7-4 P0 right/left/down/up, bits 3-0 P1
SWACNT  = $281
SWCHB   = $282  ; bit 0 Reset, bit 1 Select (0 = pressed), bit 3 colour, bits 6-7 difficulty
SWBCNT  = $283
INTIM   = $284  ; timer count
TIMINT  = $285  ; bit 7: the timer ran out
TIM1T   = $294
TIM8T   = $295
TIM64T  = $296
T1024T  = $297

; SLEEP n: waste exactly n cycles (n >= 2) with NOPs and, for odd n, one BIT of RAM $80.
; Changes the N, V and Z flags when n is odd.
    MAC SLEEP
SLEEP_LEFT SET {1}
    IF SLEEP_LEFT & 1
        bit $80
SLEEP_LEFT SET SLEEP_LEFT - 3
    ENDIF
    REPEAT SLEEP_LEFT / 2
        nop
    REPEND
    ENDM

; VERTICAL_SYNC: the three lines of vertical sync. The VSYNC write that starts them is
; where the player's frame ends, so a frame runs from the rest of that line onward.
    MAC VERTICAL_SYNC
    lda #2
    sta VSYNC
    sta WSYNC
    sta WSYNC
    sta WSYNC
    lda #0
    sta VSYNC
    ENDM

; WAIT_LINES n: ends n lines with WSYNC, counting in X.
    MAC WAIT_LINES
    ldx #{1}
.line
    sta WSYNC
    dex
    bne .line
    ENDM

; VECTORS entry: the NMI, reset and BRK vectors at $FFFA, all pointing at entry.
    MAC VECTORS
    ORG $FFFA
    .word {1}
    .word {1}
    .word {1}
    ENDM

; CLEAR_MACHINE: RAM and TIA registers $04-$2C to 0 (not RSYNC, whose effect on the
; line is not defined), VBLANK on, VSYNC off, the stack at $FF, decimal mode off.
    MAC CLEAR_MACHINE
    sei
    cld
    ldx #$FF
    txs
    lda #0
.ram
    sta $00,x
    dex
    bmi .ram
    ldx #CXCLR
.tia
    sta $00,x
    dex
    cpx #NUSIZ0
    bcs .tia
    sta VSYNC
    lda #2
    sta VBLANK
    ENDM
