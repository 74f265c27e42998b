#pragma once

#include <algorithm>
#include <cstddef>
#include <ctime>
#include <vector>

// Milliseconds on a clock: CLOCK_MONOTONIC for wall time, CLOCK_PROCESS_CPUTIME_ID for the CPU
// the whole process has used.
inline double NowMs(clockid_t Clock) {
    timespec T;
    clock_gettime(Clock, &T);
    return T.tv_sec * 1e3 + T.tv_nsec / 1e6;
}

// Median, 99th percentile and largest of a set of figures; all 0 for an empty set.
struct TSpread {
    double P50 = 0;
    double P99 = 0;
    double Max = 0;

    static TSpread Of(std::vector<double> Values) {
        if (Values.empty())
            return {};
        std::sort(Values.begin(), Values.end());
        const auto At = [&](double Q) { return Values[std::size_t(Q * (Values.size() - 1))]; };
        return {At(0.5), At(0.99), Values.back()};
    }
};
