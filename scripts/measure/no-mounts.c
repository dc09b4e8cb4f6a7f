/* Runs a command in which no process may mount a file system, as on an
   older or locked-down kernel: no-mounts COMMAND ARGS...
   A seccomp filter makes mount(2) and the new mount calls fail with EPERM,
   for the command and everything it starts; every other call is allowed.
   Built and used by no-mounts.sh, for trying make test so. x86-64 only. */
#include <errno.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <stddef.h>
#include <stdio.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <unistd.h>

#define DENY(call)                                        \
  BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, (call), 0, 1),      \
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EPERM)

int main(int argc, char **argv) {
  struct sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, AUDIT_ARCH_X86_64, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(struct seccomp_data, nr)),
      DENY(SYS_mount),
      DENY(SYS_open_tree),
      DENY(SYS_move_mount),
      DENY(SYS_fsopen),
      DENY(SYS_fsconfig),
      DENY(SYS_fsmount),
      DENY(SYS_fspick),
      DENY(SYS_mount_setattr),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  struct sock_fprog program = {sizeof filter / sizeof filter[0], filter};
  if (argc < 2) {
    fprintf(stderr, "usage: no-mounts COMMAND ARGS...\n");
    return 2;
  }
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) ||
      prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program)) {
    perror("no-mounts: seccomp");
    return 2;
  }
  execvp(argv[1], argv + 1);
  perror("no-mounts: exec");
  return 127;
}
