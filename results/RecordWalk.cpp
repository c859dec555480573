/*
 * Steps through the model's records, counting the complete ones and remembering the last time
 * read, so that the last complete record can be loaded again after the walk has ended.
 */
#include "results/RecordWalk.h"

#include "platform/NumberFormat.h"

bool RRecordWalk::Next() {
    if (ended_) return false;
    const int code = m_.resultReader ? m_.ReadOutData() : outEndOfFile;
    if (code == outOK) {
        ++complete_;
        lastTime_ = m_.resultTime;
        return true;
    }
    // The end is final: later calls return false without reading. A missing reader counts as a
    // plain end, not as damage.
    ended_ = true;
    damaged_ = code != outEndOfFile;
    return false;
}

bool RRecordWalk::RestoreLast() {
    if (complete_ == 0 || !reopen_ || reopen_() != figOK) return false;
    for (int i = 0; i < complete_; ++i)
        if (m_.ReadOutData() != outOK) return false;
    // The same file gives the same record; another file is not trusted.
    return m_.resultTime == lastTime_;
}

std::string DamagedFieldText(int completeRecords, double lastTime) {
    if (completeRecords == 0) return "The field file's first record cannot be read.";
    return "The field file cannot be read after time=" + platform::Format("%15.8E", lastTime) +
           ": later records are missing.";
}
