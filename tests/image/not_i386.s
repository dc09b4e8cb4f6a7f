# What the instruction check must refuse, one instruction of each later
# processor, between instructions that the 386 has. The count of refused
# lines is checked exactly, so a 386 instruction taken for a later one fails
# too.
        push    %ebp
        mov     %esp, %ebp
        cmovne  %eax, %ebx          # Pentium Pro
        fcomi   %st(1), %st         # Pentium Pro
        nopl    0x0(%eax)           # Pentium Pro long nop
        rep movsb                   # 386
        bswap   %eax                # 486
        cmpxchg %ecx, (%edx)        # 486
        xadd    %eax, (%edx)        # 486
        invlpg  (%eax)              # 486
        movzbl  (%esi), %eax        # 386
        cpuid                       # Pentium
        rdtsc                       # Pentium
        cmpxchg8b (%esi)            # Pentium
        movq    %mm0, %mm1          # MMX
        movaps  %xmm0, %xmm1        # SSE
        paddq   %xmm0, %xmm1        # SSE2
        vaddps  %ymm0, %ymm1, %ymm2 # AVX
        popcnt  %eax, %ebx          # later still
        setne   %al                 # 386
        .byte   0x8d, 0xb4, 0x26, 0, 0, 0, 0  # 386 padding: lea 0x0(%esi,%eiz,1),%esi
        leave                       # 386
        ret
