# A process's CPU time per thread, for the measuring scripts (source this file):
#   thread_cpu_sample PID   prints one line per thread: id, name, nanoseconds run and
#                           context switches so far (/proc/PID/task/*/schedstat, status)
#   thread_cpu_share PID T0 SAMPLE0 T1 SAMPLE1
#                           from two samples taken at wall times T0 and T1 (date +%s.%N):
#                           the share of one core the process used in between, its main
#                           thread's and the rest's, then each thread's share and wake-ups
# The nanoseconds each thread ran, not the 10 ms ticks of /proc/PID/stat, which are too
# coarse for a fraction of a percent; over wall time, so other work on the machine does
# not count.

thread_cpu_sample() {
  local t
  for t in /proc/"$1"/task/*; do
    echo "$(basename "$t") $(tr ' ' _ <"$t/comm") $(cut -d' ' -f1 "$t/schedstat")" \
      "$(awk '/ctxt_switches/ { n += $2 } END { print n }' "$t/status")"
  done | sort
}

thread_cpu_share() {
  join -o 1.1,1.2,1.3,1.4,2.3,2.4 <(echo "$3") <(echo "$5") | awk -v main="$1" -v t0="$2" -v t1="$4" '
    NR == 1 { t = t1 - t0 }
    { ns = $5 - $3; all += ns; if ($1 == main) window += ns
      line[NR] = sprintf("    %-16s %.2f %% of a core, %.0f wake-ups/s", $2, 100 * ns / 1e9 / t, ($6 - $4) / t) }
    END { printf "%.2f %% of a core (window thread %.2f %%, other threads %.2f %%; %.2f s CPU in %.1f s)\n",
                 100 * all / 1e9 / t, 100 * window / 1e9 / t, 100 * (all - window) / 1e9 / t, all / 1e9, t
          for (i = 1; i <= NR; i++) print line[i] }'
}
