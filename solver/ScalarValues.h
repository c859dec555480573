#pragma once
// The values of the user-added scalars of one cell, one per scalar. A cell
// holds some twenty of these; without scalars (most runs) each is a single
// null pointer, not a vector's three words, and with scalars the count sits
// in the same allocation as the values.
#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <new>
#include <utility>

class RScalarValues {
public:
    RScalarValues() = default;
    RScalarValues(const RScalarValues& other) { copyValues(other.begin(), other.end()); }
    RScalarValues(RScalarValues&& other) noexcept : block_(std::exchange(other.block_, nullptr)) {}
    RScalarValues& operator=(const RScalarValues& other) {
        if (this != &other) copyValues(other.begin(), other.end());
        return *this;
    }
    RScalarValues& operator=(RScalarValues&& other) noexcept {
        std::swap(block_, other.block_);
        return *this;
    }
    RScalarValues& operator=(std::initializer_list<double> values) {
        copyValues(values.begin(), values.end());
        return *this;
    }
    ~RScalarValues() { release(); }

    std::size_t size() const { return block_ ? *block_ : 0; }
    bool empty() const { return size() == 0; }
    double* data() { return block_ ? reinterpret_cast<double*>(block_ + 1) : nullptr; }
    const double* data() const {
        return block_ ? reinterpret_cast<const double*>(block_ + 1) : nullptr;
    }
    double& operator[](std::size_t i) { return data()[i]; }
    double operator[](std::size_t i) const { return data()[i]; }
    double* begin() { return data(); }
    double* end() { return data() + size(); }
    const double* begin() const { return data(); }
    const double* end() const { return data() + size(); }

    // n copies of value; the old values are gone.
    void setValues(std::size_t n, double value) {
        reserveExactly(n);
        std::fill(begin(), end(), value);
    }
    template <class It>
    void copyValues(It first, It last) {
        const std::size_t n = static_cast<std::size_t>(std::distance(first, last));
        if (n == size()) {
            std::copy(first, last, begin());
            return;
        }
        RScalarValues fresh;
        fresh.reserveExactly(n);
        std::copy(first, last, fresh.begin());
        *this = std::move(fresh);
    }
    // Keeps the leading values; new ones are 0.
    void resize(std::size_t n) {
        if (n == size()) return;
        RScalarValues fresh;
        fresh.reserveExactly(n);
        const std::size_t kept = std::min(n, size());
        std::copy(begin(), begin() + kept, fresh.begin());
        std::fill(fresh.begin() + kept, fresh.end(), 0.0);
        *this = std::move(fresh);
    }

private:
    // Makes room for exactly n values (contents unspecified); none for 0.
    void reserveExactly(std::size_t n) {
        if (n == size()) return;
        release();
        if (n == 0) return;
        static_assert(sizeof(std::size_t) == sizeof(double) && alignof(double) <= alignof(std::size_t));
        block_ = static_cast<std::size_t*>(::operator new(sizeof(std::size_t) + n * sizeof(double)));
        *block_ = n;
    }
    void release() {
        ::operator delete(block_);
        block_ = nullptr;
    }

    std::size_t* block_ = nullptr; // the count, then the values
};
