/* The helpers GCC calls for 32-bit multiplication and division, which the
 * 68000 lacks (the compiler's own library is built for the 68020). Each
 * takes its operands on the stack and returns in d0. */

    .text
/* a * b, the low 32 bits. */
    .globl  __mulsi3
__mulsi3:
    move.w  4(%sp), %d0        /* a high */
    mulu.w  10(%sp), %d0       /* * b low */
    move.w  8(%sp), %d1        /* b high */
    mulu.w  6(%sp), %d1        /* * a low */
    add.w   %d1, %d0
    swap    %d0
    clr.w   %d0
    move.w  6(%sp), %d1        /* a low */
    mulu.w  10(%sp), %d1       /* * b low */
    add.l   %d1, %d0
    rts

/* Unsigned d0 / d2 by shifting: the quotient in d0, the remainder in d1;
 * d3 is used. */
udivmod:
    moveq   #0, %d1
    moveq   #31, %d3
1:  add.l   %d0, %d0
    addx.l  %d1, %d1
    bcs.s   3f                 /* beyond 32 bits: surely not below d2 */
    cmp.l   %d2, %d1
    bcs.s   2f
3:  sub.l   %d2, %d1
    addq.l  #1, %d0
2:  dbf     %d3, 1b
    rts

    .globl  __udivsi3
__udivsi3:
    movem.l %d2-%d3, -(%sp)
    move.l  12(%sp), %d0
    move.l  16(%sp), %d2
    bsr.s   udivmod
    movem.l (%sp)+, %d2-%d3
    rts

    .globl  __umodsi3
__umodsi3:
    movem.l %d2-%d3, -(%sp)
    move.l  12(%sp), %d0
    move.l  16(%sp), %d2
    bsr.s   udivmod
    move.l  %d1, %d0
    movem.l (%sp)+, %d2-%d3
    rts

/* Signed: the quotient rounds towards zero, the remainder takes the sign of a. */
    .globl  __divsi3
__divsi3:
    movem.l %d2-%d4, -(%sp)
    move.l  16(%sp), %d0
    move.l  20(%sp), %d2
    move.l  %d0, %d4
    eor.l   %d2, %d4           /* the quotient's sign */
    bsr.s   magnitudes
    bsr.s   udivmod
    tst.l   %d4
    bpl.s   1f
    neg.l   %d0
1:  movem.l (%sp)+, %d2-%d4
    rts

    .globl  __modsi3
__modsi3:
    movem.l %d2-%d4, -(%sp)
    move.l  16(%sp), %d0
    move.l  20(%sp), %d2
    move.l  %d0, %d4           /* the remainder's sign */
    bsr.s   magnitudes
    bsr.s   udivmod
    move.l  %d1, %d0
    tst.l   %d4
    bpl.s   1f
    neg.l   %d0
1:  movem.l (%sp)+, %d2-%d4
    rts

/* d0 and d2 made positive. */
magnitudes:
    tst.l   %d0
    bpl.s   1f
    neg.l   %d0
1:  tst.l   %d2
    bpl.s   2f
    neg.l   %d2
2:  rts

/* What GCC may call for copies and clears of structures; a pointer is
 * returned in both d0 and a0, as either convention expects. */
    .globl  memcpy
memcpy:
    move.l  4(%sp), %a0
    move.l  8(%sp), %a1
    move.l  12(%sp), %d1
    move.l  %a0, %d0
    bra.s   2f
1:  move.b  (%a1)+, (%a0)+
2:  subq.l  #1, %d1
    bcc.s   1b
    move.l  %d0, %a0
    rts

    .globl  memset
memset:
    move.l  4(%sp), %a0
    move.l  8(%sp), %d1
    move.l  12(%sp), %a1       /* the count */
    move.l  %a0, %d0
    bra.s   2f
1:  move.b  %d1, (%a0)+
2:  subq.l  #1, %a1
    cmpa.l  #-1, %a1
    bne.s   1b
    move.l  %d0, %a0
    rts
