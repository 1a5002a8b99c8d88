#pragma once

#include <mutex>

/** The one mutex of the process that guards FFTW's planner.

    FFTW's plan creation and destruction are not thread-safe (only executing a
    plan is), and several analysis workers may plan at once: hold this lock
    around every fftw_plan_* / fftwf_plan_* and *_destroy_plan call. Never
    taken on the audio thread.
*/
std::mutex& getFftwPlannerMutex();
