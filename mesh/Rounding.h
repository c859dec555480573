#pragma once
// Rounding and index sorting shared by several subsystems.
#include <string>
#include <vector>

// x rounded half away from zero to n significant digits; 0 when |x| < 10^(1-n).
double round45(double x, int n);

// Sorts idx in place so that keys[idx[i]] * dir does not decrease with i
// (dir +1 ascending, -1 descending). Heapsort: equal keys keep no order.
void hsort(std::vector<int>& idx, const double* keys, double dir);
// The same with text keys compared without regard to case, in the order of
// the user's locale.
void hsort(std::vector<int>& idx, const std::string* keys, double dir);
// Exchange sort with the numeric hsort's contract.
void bsort(std::vector<int>& idx, const double* keys, double dir);

// Case-insensitive comparison of two UTF-8 texts under the user's collation
// (code points in the C locale): negative, 0 or positive.
int compareTextNoCase(const std::string& a, const std::string& b);
