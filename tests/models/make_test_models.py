#!/usr/bin/python3
"""Writes the small ONNX models the tests and benchmarks run in place of the trained note models.

Every model has the note models' tensor interface: inputs "input" (float32 [n]) and
"onset_thresh" (float32 [1]); outputs "onset", "velocity" and "note" (float32 [1, 88, frames])
with frame f standing for the input samples from 384 * f on (ceil(n / 384) frames).

ramp_model.onnx makes chunk seams checkable column by column:
  onset[0, r, f]    = input[384 * f] + 40000 * r   (fed a ramp of absolute frame numbers, it
                                                    echoes the absolute frame in every row)
  velocity[0, r, f] = onset_thresh                  (shows the value that was fed)
  note[0, r, f]     = f                             (the frame number inside the model run)
It fails to run (an index out of range inside the graph) when the run's first sample is
negative, which lets a test make one chunk of a long buffer fail.

The other files break one rule of the output shape each: rows_87.onnx has 87 rows,
batch_2.onnx a first dimension of 2, rank_2.onnx outputs of shape [88, frames].

slow_model.onnx gives the ramp model's outputs only after a loop of many small matrix
products (minutes of work), so that a test can stop a run that is under way.

Usage: make_test_models.py OUTPUT_FOLDER
"""

import os
import sys

import numpy as np
import onnx
from onnx import TensorProto, helper, numpy_helper

FRAME = 384
ROW_STEP = 40000.0


def constant(name, values, dtype):
    return numpy_helper.from_array(np.asarray(values, dtype=dtype), name)


SLOW_ITERATIONS = 2_000_000
SLOW_SIZE = 64


def slow_loop():
    """Nodes and initialisers of a loop whose result, times zero, is added to the onsets.

    The loop's state starts from the input's first sample, so no optimiser can fold it away.
    """
    body = helper.make_graph(
        [helper.make_node("MatMul", ["state_in", "state_in"], ["product"]),
         helper.make_node("Tanh", ["product"], ["state_out"]),
         helper.make_node("Identity", ["condition_in"], ["condition_out"])],
        "slow_loop_body",
        [helper.make_tensor_value_info("iteration", TensorProto.INT64, []),
         helper.make_tensor_value_info("condition_in", TensorProto.BOOL, []),
         helper.make_tensor_value_info("state_in", TensorProto.FLOAT, [SLOW_SIZE, SLOW_SIZE])],
        [helper.make_tensor_value_info("condition_out", TensorProto.BOOL, []),
         helper.make_tensor_value_info("state_out", TensorProto.FLOAT, [SLOW_SIZE, SLOW_SIZE])])

    initialisers = [
        constant("slow_iterations", SLOW_ITERATIONS, np.int64),
        constant("slow_condition", True, np.bool_),
        constant("slow_shape", [SLOW_SIZE, SLOW_SIZE], np.int64),
        constant("zero_f", [0.0], np.float32),
    ]
    nodes = [
        helper.make_node("Expand", ["first_sample", "slow_shape"], ["slow_start"]),
        helper.make_node("Loop", ["slow_iterations", "slow_condition", "slow_start"], ["slow_end"], body=body),
        helper.make_node("ReduceMax", ["slow_end"], ["slow_peak"], keepdims=1),
        helper.make_node("Mul", ["slow_peak", "zero_f"], ["slow_nothing"]),
    ]
    return initialisers, nodes


def build(rows=88, batch=1, rank=3, slow=False):
    initialisers = [
        constant("zero", [0], np.int64),
        constant("one", [1], np.int64),
        constant("end", [np.iinfo(np.int64).max], np.int64),
        constant("step", [FRAME], np.int64),
        constant("tripwire_data", [0.0, 0.0], np.float32),
        constant("frame_shape", [1, 1, -1], np.int64),
        constant("row_offsets", (np.arange(rows, dtype=np.float32) * ROW_STEP).reshape(1, rows, 1), np.float32),
        constant("row_shape", [batch, rows, 1], np.int64),
        constant("one_f", [1.0], np.float32),
    ]

    nodes = [
        # One value per frame: the frame's first sample.
        helper.make_node("Slice", ["input", "zero", "end", "zero", "step"], ["frame_values"]),
        # Tripwire: index max(0, -input[0]) into two zeros; out of range when input[0] <= -2.
        helper.make_node("Slice", ["input", "zero", "one", "zero"], ["first_sample"]),
        helper.make_node("Neg", ["first_sample"], ["negated"]),
        helper.make_node("Relu", ["negated"], ["clipped"]),
        helper.make_node("Cast", ["clipped"], ["tripwire_index"], to=TensorProto.INT64),
        helper.make_node("Gather", ["tripwire_data", "tripwire_index"], ["tripwire"]),
        helper.make_node("Add", ["frame_values", "tripwire"], ["checked_values"]),
        helper.make_node("Reshape", ["checked_values", "frame_shape"], ["values_3d"]),
        helper.make_node("Add", ["values_3d", "row_offsets"], ["onset_rows"]),
        # Frame numbers 0 … frames - 1 of this run.
        helper.make_node("Shape", ["frame_values"], ["frame_count"]),
        helper.make_node("ConstantOfShape", ["frame_count"], ["ones"],
                         value=numpy_helper.from_array(np.array([1.0], dtype=np.float32))),
        helper.make_node("CumSum", ["ones", "zero"], ["counts"]),
        helper.make_node("Sub", ["counts", "one_f"], ["frame_numbers"]),
        helper.make_node("Reshape", ["frame_numbers", "frame_shape"], ["numbers_3d"]),
        helper.make_node("Expand", ["numbers_3d", "row_shape"], ["note_rows"]),
        helper.make_node("Shape", ["onset_rows"], ["onset_shape"]),
        helper.make_node("Expand", ["onset_thresh", "onset_shape"], ["velocity_rows"]),
    ]

    onset_name = "onset_rows"

    if slow:
        loop_initialisers, loop_nodes = slow_loop()
        initialisers += loop_initialisers
        nodes += loop_nodes
        nodes.append(helper.make_node("Add", [onset_name, "slow_nothing"], ["onset_slowed"]))
        onset_name = "onset_slowed"

    if batch != 1:
        batch_shape = constant("batch_shape", [batch, rows, 1], np.int64)
        initialisers.append(batch_shape)
        nodes.append(helper.make_node("Expand", [onset_name, "batch_shape"], ["onset_batched"]))
        onset_name = "onset_batched"

    finals = {"onset": onset_name, "velocity": "velocity_rows", "note": "note_rows"}
    if rank == 2:
        initialisers.append(constant("flat_shape", [rows, -1], np.int64))
        for output, source in finals.items():
            nodes.append(helper.make_node("Reshape", [source, "flat_shape"], [output]))
        output_shape = [rows, "frames"]
    else:
        for output, source in finals.items():
            nodes.append(helper.make_node("Identity", [source], [output]))
        output_shape = [None, rows, "frames"]

    graph = helper.make_graph(
        nodes,
        "zerno_test_model",
        [helper.make_tensor_value_info("input", TensorProto.FLOAT, ["n"]),
         helper.make_tensor_value_info("onset_thresh", TensorProto.FLOAT, [1])],
        [helper.make_tensor_value_info(name, TensorProto.FLOAT, output_shape) for name in finals],
        initialisers)

    model = helper.make_model(graph, opset_imports=[helper.make_opsetid("", 17)],
                              producer_name="zerno-test-models")
    model.ir_version = 8
    onnx.checker.check_model(model, full_check=True)
    return model


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)

    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    models = {
        "ramp_model.onnx": build(),
        "rows_87.onnx": build(rows=87),
        "batch_2.onnx": build(batch=2),
        "rank_2.onnx": build(rank=2),
        "slow_model.onnx": build(slow=True),
    }
    for name, model in models.items():
        onnx.save(model, os.path.join(folder, name))


if __name__ == "__main__":
    main()
