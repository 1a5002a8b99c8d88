#!/usr/bin/env bash
# Ends a training session: stops the trainers (each saves last.pt and records its stop),
# then per model exports the best checkpoint, embeds it when promote.py's rules allow,
# scores basic-pitch on the test clips (only when they changed), writes the card and the CI
# clip, and lists what to commit (once, in one commit).
#   tools/model/finish.sh [MODEL...]      (default: all three)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
cd "$here"
models=("$@")
((${#models[@]})) || models=(grand_piano guitar_dist general)

# No trainer the kernel killed starts again (run.sh's train step waits a minute first).
touch work/stop-training
for model in "${models[@]}"; do
    pidfile="work/train-$model.pid"
    pid="$(cat "$pidfile" 2>/dev/null || true)"
    # A trainer the kernel killed leaves its file behind: stop only a trainer of this model.
    if [ -n "$pid" ] && tr '\0' ' ' < "/proc/$pid/cmdline" 2>/dev/null | grep -q "train.py $model "; then
        echo "== $model: stopping trainer $pid"
        kill -TERM "$pid"
        # It finishes its step (and a validation it is in) first.
        for _ in $(seq 600); do kill -0 "$pid" 2>/dev/null || break; sleep 1; done
        if kill -0 "$pid" 2>/dev/null; then
            echo "trainer $pid of $model still runs; not exporting from a moving checkpoint" >&2
            exit 1
        fi
    fi
done

sleep 65
for model in "${models[@]}"; do
    ./run.sh "$model" export promote basic_pitch card ci_clip
done

cd ../..
# While trainers run, their checkpoints and records are kept out of git status (so that
# the branch can land); from here on they are ordinary files to commit.
git update-index --no-skip-worktree tools/model/checkpoints/*/*.pt tools/model/results/*.train.jsonl
echo "== to commit:"
git status --short -- tools/model/checkpoints tools/model/results resources/models tests/analysis/clips
