#pragma once
// The records of an open field file, one after another. A record that cannot
// be read (a run killed while writing it, a damaged line, a missing group)
// ends the records as the end of the file does. The failed read leaves part
// of the damaged record in the model, so the walk can read the file again up
// to the last complete record when that record is still needed.
#include "results/ResultModel.h"

#include <functional>
#include <string>

class RRecordWalk {
public:
    // `reopen` reads the field file's header and mesh again (figOK on
    // success); it is used only by RestoreLast.
    RRecordWalk(RResultModel& m, std::function<int()> reopen)
        : m_(m), reopen_(std::move(reopen)) {}

    // Reads the next record: true when a complete record is in the model;
    // false at the end of the records (and on every later call).
    bool Next();
    // Complete records read so far.
    int Complete() const { return complete_; }
    // The records ended at one that cannot be read.
    bool Damaged() const { return damaged_; }
    // Time of the last complete record (when Complete() > 0).
    double LastTime() const { return lastTime_; }
    // After the walk ended at a damaged record: reads the file again up to
    // the last complete record, so that the model holds it whole. False when
    // there is none or the file no longer gives it; the reader is left open.
    bool RestoreLast();

private:
    RResultModel& m_;
    std::function<int()> reopen_;
    int complete_ = 0;
    double lastTime_ = 0;
    bool ended_ = false;
    bool damaged_ = false;
};

// What the user is told about a field file whose records end at one that
// cannot be read, with the time of the last complete record.
std::string DamagedFieldText(int completeRecords, double lastTime);
