#include "storage/PageOriginProbe.h"

#include "storage/FilePageWalk.h"
#include "storage/OpenText.h"
#include "storage/PageHeader.h"

namespace pw {

bool namesItsOwnPlace(Bytes page, uint64_t index) {
    const uint8_t pageType = readU8(page, header::kPageType);
    return readU8(page, header::kVersion) == 1 && pageType >= kDataPage && pageType <= kMlMapPage &&
           readI32(page, header::kThisPage) == int32_t(index);
}

ProbeResult probePageOrigin(const FileHandle& file, uint64_t count, uint64_t origin, const JobControl& job) {
    MessageSink& sink = job.sink();
    uint64_t start = count > 8 ? 8 : count / 4;
    sink.setStatusText(openText::kChecking);
    sink.setProgressRange(0, progressValue(count));
    sink.setProgressPos(0);
    uint64_t step = progressStep(count);
    ChunkBuffer chunk;
    ProbeResult result = ProbeResult::NoMatch;

    walkFilePages(file, origin, start, count, chunk, [&](uint64_t index, Bytes page) {
        if (job.stopRequested()) return false;
        if (namesItsOwnPlace(page, index)) {
            result = ProbeResult::MatchAtOrigin;
            return false;
        }
        if (index % step == 0) sink.setProgressPos(progressValue(index));
        return true;
    });
    if (result == ProbeResult::NoMatch && origin != 0 && count > 8 && !job.stopRequested()) {
        walkFilePages(file, 0, 8, count, chunk, [&](uint64_t index, Bytes page) {
            // Stop is honoured here too: a damaged file can make this pass long.
            if (job.stopRequested()) return false;
            if (namesItsOwnPlace(page, index)) {
                result = ProbeResult::MatchAtZero;
                return false;
            }
            if (index % step == 0) sink.setProgressPos(progressValue(index));
            return true;
        });
    }
    sink.setProgressPos(progressValue(count));
    sink.setStatusText(openText::kCheckingDone);
    return result;
}

}  // namespace pw
