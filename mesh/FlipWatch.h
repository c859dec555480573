#pragma once
// Watches the flips of one run of the flip loop for a loop that rounding
// could make. A genuine flip sequence takes every edge away at most once;
// a loop repeats its flips. Each flip is held against one earlier flip,
// taken afresh each time the count doubles, so a loop of any length is seen
// within about twice its length plus the flips before it, at no cost in
// memory, and a sequence of distinct flips is never taken for one.
#include <array>

class FlipWatch {
public:
    // What identifies a flip: the edge's ends, the two far corners and the
    // two cells.
    using Flip = std::array<int, 6>;

    // Notes a flip about to be made; true when it repeats the held one.
    bool repeats(const Flip& f) {
        if (count_ > 0 && f == held_) return true;
        if (++count_ == next_) {
            held_ = f;
            next_ *= 2;
        }
        return false;
    }
    // True every 65,536 flips: time to look at the cancel flag.
    bool heard() const { return (count_ & 0xFFFF) == 0; }
    long long count() const { return count_; }

private:
    Flip held_{};
    long long count_ = 0;
    long long next_ = 1;
};
