#!/usr/bin/env bash
# One command per note model: renders its audio, trains (resuming from
# checkpoints/MODEL/last.pt when present), calibrates and exports the ONNX model
# into resources/models/, evaluates it the way the plug-in runs it and writes its
# model card.
#   tools/model/run.sh MODEL [STEP...]
# MODEL: grand_piano | guitar_dist | general
# STEP: render, train, export, evaluate, card (default: all, in this order).
# TRAIN_MINUTES (default 60) bounds one training run; TRAIN_THREADS (default 3).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
model="${1:?usage: run.sh MODEL [STEP...]}"
shift
steps=("$@")
((${#steps[@]})) || steps=(render train export evaluate card)

# Debian's interpreter has torch, numpy, onnx and mir_eval; another python3 may come first on PATH.
py=/usr/bin/python3
export OMP_WAIT_POLICY=PASSIVE
cd "$here"
if [ ! -d node_modules/onnxruntime-node ]; then
    # Its install script would download GPU binaries; the CPU library is in the package.
    npm install --ignore-scripts --no-audit --no-fund >/dev/null
fi
for step in "${steps[@]}"; do
    echo "== $model: $step ($(date -u +%H:%M:%S))"
    case "$step" in
        render)   nice -n 10 "$py" render.py "$model" --jobs "${RENDER_JOBS:-3}" ;;
        train)    nice -n 10 "$py" train.py "$model" --minutes "${TRAIN_MINUTES:-60}" --threads "${TRAIN_THREADS:-3}" ;;
        export)   nice -n 10 "$py" export.py "$model" ;;
        evaluate) nice -n 10 "$py" evaluate.py "$model" --bench ;;
        card)     "$py" card.py "$model" ;;
        *) echo "unknown step: $step" >&2; exit 2 ;;
    esac
done
