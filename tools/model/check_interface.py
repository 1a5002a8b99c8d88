"""Checks the declared tensor interface of note model files.

usage: check_interface.py MODEL.onnx [...]
Each model must declare inputs "input" (float32, one dimension of any length) and
"onset_thresh" (float32, [1] or a scalar), outputs "onset", "velocity" and "note"
(float32, [1, 88, frames]), ONNX IR 8 with opset 17, and be at most 20 MB.
Exits non-zero and names every fault otherwise.
"""
import os
import sys

import onnx

FLOAT = onnx.TensorProto.FLOAT
MAX_BYTES = 20 * 1000 * 1000


def dims(value_info):
    shape = value_info.type.tensor_type.shape
    return [d.dim_value if d.HasField("dim_value") else None for d in shape.dim]


def check(path):
    faults = []
    size = os.path.getsize(path)
    if size > MAX_BYTES:
        faults.append(f"{size} bytes, more than {MAX_BYTES}")
    model = onnx.load(path)
    onnx.checker.check_model(model)
    if model.ir_version != 8:
        faults.append(f"IR version {model.ir_version}, not 8")
    opsets = {o.domain: o.version for o in model.opset_import}
    if opsets.get("", opsets.get("ai.onnx")) != 17:
        faults.append(f"opset {opsets}, not 17")
    initializers = {i.name for i in model.graph.initializer}
    inputs = [i for i in model.graph.input if i.name not in initializers]
    if [i.name for i in inputs] != ["input", "onset_thresh"]:
        faults.append(f"inputs {[i.name for i in inputs]}, not ['input', 'onset_thresh']")
    else:
        for i in inputs:
            if i.type.tensor_type.elem_type != FLOAT:
                faults.append(f"input {i.name} is not float32")
        if len(dims(inputs[0])) != 1 or dims(inputs[0])[0] is not None:
            faults.append(f"input 'input' has shape {dims(inputs[0])}, not [n]")
        if dims(inputs[1]) not in ([1], []):
            faults.append(f"input 'onset_thresh' has shape {dims(inputs[1])}, not [1]")
    outputs = list(model.graph.output)
    if [o.name for o in outputs] != ["onset", "velocity", "note"]:
        faults.append(f"outputs {[o.name for o in outputs]}, not ['onset', 'velocity', 'note']")
    for o in outputs:
        if o.type.tensor_type.elem_type != FLOAT:
            faults.append(f"output {o.name} is not float32")
        d = dims(o)
        if len(d) != 3 or d[0] != 1 or d[1] != 88 or d[2] is not None:
            faults.append(f"output {o.name} has shape {d}, not [1, 88, frames]")
    return faults


def main():
    bad = 0
    for path in sys.argv[1:]:
        faults = check(path)
        for f in faults:
            print(f"{path}: {f}")
        bad += bool(faults)
        if not faults:
            print(f"{path}: interface ok")
    return 1 if bad or len(sys.argv) < 2 else 0


if __name__ == "__main__":
    sys.exit(main())
