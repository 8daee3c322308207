#!/bin/sh
# The Slurm recipes of docs/clusters.md on a one-node cluster that this test configures and starts itself
# (munged; a MariaDB server and slurmdbd for the accounting that sacct reads; slurmctld and
# slurmd; all on this machine, everything under a temporary folder, all stopped at the end
# whatever happens): scripts/egomap-array.sbatch over 20 copies of the example and one broken
# recording, then scripts/egomap-batch-array.sbatch over the same list in slices. Every good
# recording must equal a direct run byte for byte, and the broken one must be what sacct lists
# as failed.
# Needs root and Debian's slurm-wlm, slurmdbd, munge and mariadb-server; without them it says
# so and is skipped (77). With them, a cluster that does not come up is a failure.
# Arguments: the scripts folder, the folder holding egomap and egomap-batch, the examples folder.
set -u
daemons="slurmd slurmctld slurmdbd mariadbd munged"

# Stops the daemons whose pid files are in the folder $1, all at once, and removes the folder.
stop_cluster() {
  if [ -f "$1/slurmctld.pid" ] && kill -0 "$(cat "$1/slurmctld.pid")" 2>/dev/null; then
    SLURM_CONF="$1/slurm.conf" timeout 10 scancel --quiet --user=root 2>/dev/null
  fi
  pids=""
  for daemon in $daemons; do
    [ -f "$1/$daemon.pid" ] && pids="$pids $(cat "$1/$daemon.pid")"
  done
  for pid in $pids; do kill "$pid" 2>/dev/null; done
  for pid in $pids; do
    for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$pid" 2>/dev/null
  done
  rm -rf "$1"
}

# The watcher: once the test process $2 is gone, however it ended, stops the cluster in $3.
if [ "${1:-}" = "--stop-when-gone" ]; then
  while kill -0 "$2" 2>/dev/null; do sleep 1; done
  [ -d "$3" ] && stop_cluster "$3"
  exit 0
fi

scripts=$1 bin=$2 examples=$3
PATH="$bin:$PATH:/usr/sbin:/sbin"
export PATH
skip() { echo "SKIPPED: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
packages="slurm-wlm slurmdbd munge mariadb-server"

[ "$(id -u)" -eq 0 ] || skip "not root: the test cluster's slurmd must run as root"
for program in munged mungekey slurmctld slurmd slurmdbd sbatch sacct sacctmgr sinfo squeue scancel \
               mariadbd mariadb-install-db mariadb python3 setsid; do
  command -v "$program" >/dev/null ||
    skip "$program not found: EGOMAP_EXTRA_PACKAGES='$packages' scripts/install-deps installs them (.ci/run does)"
done

tmp=$(mktemp -d /tmp/egomap-slurm.XXXXXX)
chmod 755 "$tmp"
trap 'stop_cluster "$tmp"' EXIT
trap 'exit 1' INT TERM HUP
# A SIGKILL (a CTest timeout) runs no trap: a watcher outside this test's process tree then
# stops what the test started.
(setsid sh "$0" --stop-when-gone $$ "$tmp" </dev/null >/dev/null 2>&1 &)

# Free ports for the database, the accounting daemon, the controller and the node daemon,
# chosen by the kernel.
ports=$(python3 -c 'import socket
s = [socket.socket() for _ in range(4)]
for x in s: x.bind(("127.0.0.1", 0))
print(" ".join(str(x.getsockname()[1]) for x in s))') || fail "no free ports"
# shellcheck disable=SC2086
set -- $ports
db_port=$1 dbd_port=$2 ctld_port=$3 slurmd_port=$4
node=$(hostname -s)

# munge: a key of its own, its socket and files in the temporary folder.
mkdir -p "$tmp/munge" "$tmp/state" "$tmp/spool" "$tmp/jobs"
chmod 700 "$tmp/munge"
mungekey -c -k "$tmp/munge/munge.key" 2>"$tmp/munge.err" || fail "mungekey failed: $(cat "$tmp/munge.err")"
munged --force --socket="$tmp/munge/socket" --key-file="$tmp/munge/munge.key" --pid-file="$tmp/munged.pid" \
  --log-file="$tmp/munged.log" --seed-file="$tmp/munge/seed" 2>"$tmp/munge.err" ||
  fail "munged did not start: $(cat "$tmp/munge.err")"

# The accounting database: a MariaDB server of its own, reached over 127.0.0.1 only.
mariadb-install-db --no-defaults --user=root --datadir="$tmp/db" --auth-root-authentication-method=socket \
  --skip-test-db >"$tmp/db-install.log" 2>&1 || fail "mariadb-install-db failed: $(tail -n 3 "$tmp/db-install.log")"
mariadbd --no-defaults --user=root --datadir="$tmp/db" --socket="$tmp/db.sock" --port="$db_port" \
  --bind-address=127.0.0.1 --skip-name-resolve --pid-file="$tmp/mariadbd.pid" --log-error="$tmp/mariadbd.log" \
  --innodb-buffer-pool-size=16M >/dev/null 2>&1 &
for _ in $(seq 1 100); do
  mariadb --no-defaults --socket="$tmp/db.sock" -u root -e "SELECT 1" >/dev/null 2>&1 && break
  sleep 0.1
done
mariadb --no-defaults --socket="$tmp/db.sock" -u root -e "CREATE USER 'slurm'@'127.0.0.1' IDENTIFIED BY 'egomap';
  GRANT ALL ON slurm_acct_db.* TO 'slurm'@'127.0.0.1';" 2>"$tmp/db.err" ||
  fail "the test database did not start: $(cat "$tmp/db.err") $(tail -n 3 "$tmp/mariadbd.log")"

cat >"$tmp/slurmdbd.conf" <<CONF
DbdHost=localhost
DbdAddr=127.0.0.1
DbdPort=$dbd_port
AuthType=auth/munge
AuthInfo=socket=$tmp/munge/socket
SlurmUser=root
PidFile=$tmp/slurmdbd.pid
LogFile=$tmp/slurmdbd.log
StorageType=accounting_storage/mysql
StorageHost=127.0.0.1
StoragePort=$db_port
StorageUser=slurm
StoragePass=egomap
StorageLoc=slurm_acct_db
CONF
chmod 600 "$tmp/slurmdbd.conf"
# One node of 24 CPUs whatever the machine has (config_overrides), so that every task of the
# first recipe starts at once; AccountingStoragePass names the munge socket of the
# connections to slurmdbd.
cat >"$tmp/slurm.conf" <<CONF
ClusterName=egomaptest
SlurmctldHost=$node(127.0.0.1)
SlurmctldPort=$ctld_port
SlurmdPort=$slurmd_port
AuthType=auth/munge
AuthInfo=socket=$tmp/munge/socket
CredType=cred/munge
SlurmUser=root
SlurmdUser=root
StateSaveLocation=$tmp/state
SlurmdSpoolDir=$tmp/spool
SlurmctldPidFile=$tmp/slurmctld.pid
SlurmdPidFile=$tmp/slurmd.pid
SlurmctldLogFile=$tmp/slurmctld.log
SlurmdLogFile=$tmp/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
MpiDefault=none
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
SchedulerType=sched/builtin
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/slurmdbd
AccountingStorageHost=127.0.0.1
AccountingStoragePort=$dbd_port
AccountingStoragePass=$tmp/munge/socket
ReturnToService=2
SlurmdParameters=config_overrides
NodeName=$node NodeAddr=127.0.0.1 CPUs=24 State=UNKNOWN
PartitionName=egomap Nodes=$node Default=YES MaxTime=INFINITE State=UP
CONF
SLURM_CONF="$tmp/slurm.conf"  # slurmdbd finds slurmdbd.conf beside it
export SLURM_CONF

slurmdbd >"$tmp/slurmdbd.err" 2>&1 || fail "slurmdbd did not start: $(cat "$tmp/slurmdbd.err")"
for _ in $(seq 1 20); do
  sacctmgr -i add cluster egomaptest >"$tmp/sacctmgr.log" 2>&1 && break
  sleep 0.1
done
sacctmgr -n list cluster format=cluster 2>/dev/null | grep -q egomaptest ||
  fail "slurmdbd did not answer: $(cat "$tmp/sacctmgr.log") $(tail -n 3 "$tmp/slurmdbd.log")"
slurmctld -i >"$tmp/slurmctld.err" 2>&1 || fail "slurmctld did not start: $(cat "$tmp/slurmctld.err")"
slurmd -N "$node" >"$tmp/slurmd.err" 2>&1 || fail "slurmd did not start: $(cat "$tmp/slurmd.err")"
state=""
for _ in $(seq 1 100); do
  state=$(sinfo -h -n "$node" -o %T 2>/dev/null)
  case $state in idle*) break ;; esac
  sleep 0.1
done
case $state in
  idle*) ;;
  *) fail "the test cluster did not come up (node state '$state'): $(tail -n 3 "$tmp/slurmd.log" "$tmp/slurmctld.log" 2>&1)" ;;
esac

# 20 copies of the example and one recording without ObjState.csv, listed in recordings.txt
# as docs/clusters.md has it; the jobs are submitted from the folder of the list.
work="$tmp/jobs"
mkdir "$work/reference" "$work/broken"
cp "$examples/data/ObjState.csv" "$work/reference/"
egomap "$examples/map" "$work/reference" 0 0 >"$work/reference/egomap.log" 2>&1 || fail "direct run failed"
: >"$work/recordings.txt"
for i in $(seq 1 20); do
  [ "$i" -eq 13 ] && echo "$work/broken" >>"$work/recordings.txt"
  mkdir "$work/rec$i"
  cp "$examples/data/ObjState.csv" "$work/rec$i/"
  echo "$work/rec$i" >>"$work/recordings.txt"
done

# Waits until the job has left the queue and the accounting has every task's final state.
wait_for() {  # job id, number of tasks
  for _ in $(seq 1 600); do
    if [ -z "$(squeue -h -j "$1" 2>/dev/null)" ] &&
       [ "$(sacct -n -X -j "$1" -s CD,F -o JobID 2>/dev/null | wc -l)" -eq "$2" ]; then
      return 0
    fi
    sleep 0.1
  done
  fail "job $1 did not finish: $(squeue -j "$1") $(sacct -X -j "$1")"
}

same_as_reference() {  # the recipe under test
  for i in $(seq 1 20); do
    for file in EgoMap.csv LaneMap.csv egomap.log; do
      cmp -s "$work/reference/$file" "$work/rec$i/$file" || fail "$1: $file of rec$i differs from a direct run"
    done
    rm -f "$work/rec$i/EgoMap.csv" "$work/rec$i/LaneMap.csv" "$work/rec$i/egomap.log"
  done
}

# The one-task-per-recording recipe, submitted as docs/clusters.md has it.
cd "$work" || fail "no work folder"
# (A task past the end of the list runs nothing.)
SLURM_ARRAY_TASK_ID=22 sh "$scripts/egomap-array.sbatch" "$examples/map" recordings.txt 2>/dev/null
[ $? -eq 2 ] || fail "a task past the end of the list did not fail with status 2"
job=$(sbatch --parsable --array=1-"$(wc -l <recordings.txt)"%200 "$scripts/egomap-array.sbatch" \
  "$examples/map" recordings.txt)
job=${job%%;*}
[ -n "$job" ] || fail "sbatch printed no job id: $(tail -n 5 "$tmp/slurmctld.log")"
wait_for "$job" 21
same_as_reference "egomap-array.sbatch"
failed=$(sacct -n -X -j "$job" --state=FAILED -o JobID%30 2>&1 | tr -d ' ')
[ "$failed" = "${job}_13" ] || fail "sacct lists '$failed' as failed, want ${job}_13"
grep -q "ObjState.csv" "$work/broken/egomap.log" || fail "the broken task's log lacks its message"

# The slice recipe: 21 recordings in slices of 8 on 2 cores each; the slice with the broken
# recording fails, and egomap-batch's lines are in the tasks' outputs.
job=$(RECORDINGS_PER_TASK=8 sbatch --parsable --cpus-per-task=2 \
  --array=1-$(( ($(wc -l <recordings.txt) + 7) / 8 )) "$scripts/egomap-batch-array.sbatch" "$examples/map" recordings.txt)
job=${job%%;*}
[ -n "$job" ] || fail "sbatch printed no job id: $(tail -n 5 "$tmp/slurmctld.log")"
wait_for "$job" 3
same_as_reference "egomap-batch-array.sbatch"
failed=$(sacct -n -X -j "$job" --state=FAILED -o JobID%30 2>&1 | tr -d ' ')
[ "$failed" = "${job}_2" ] || fail "sacct lists '$failed' as failed in slices, want ${job}_2"
grep -qx "egomap-batch: 8 recordings, 7 succeeded, 1 failed" "slurm-${job}_2.out" ||
  fail "slice 2 output: $(cat "slurm-${job}_2.out")"
grep -qx "egomap-batch: 5 recordings, 5 succeeded, 0 failed" "slurm-${job}_3.out" ||
  fail "slice 3 output: $(cat "slurm-${job}_3.out")"
echo "both Slurm recipes ran on a one-node cluster: 20 recordings as a direct run, the broken one failed"
