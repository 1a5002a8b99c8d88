#pragma once

/** Logs "ONNX Runtime version: " and the version the process's runtime reports
    ("unavailable" when it could not be bound). Any thread except the audio thread. */
void logOnnxRuntimeVersion();
