#include "storage/MappingPass.h"

#include "storage/FilePageWalk.h"
#include "storage/OpenText.h"
#include "storage/PageEntry.h"
#include "storage/PageHeader.h"
#include "storage/PageOriginProbe.h"

namespace pw {
namespace {

constexpr int32_t kLastSystemObjectId = 100;

// Pages of one object usually follow each other: remember the list the
// last page went to instead of looking the map up for every page.
struct ListCache {
    PageMap& map;
    int32_t objectId = 0;
    PageList* list = nullptr;
    void append(int32_t id, const PageEntry& entry) {
        if (!list || id != objectId) {
            list = &map[id];
            objectId = id;
        }
        list->push_back(entry);
    }
};

struct MappingState {
    ListCache systemLists;
    ListCache dataLists;
    ListCache iamLists;
    uint64_t typeCounts[256] = {};
    uint64_t recognized = 0;
    uint64_t systemPages = 0;
    uint64_t mapped = 0;  // pages visited so far, for the progress
    uint64_t total = 0;
    uint64_t step = 1;
    uint64_t nextProgress = 1;

    MappingState(PageMaps& maps, uint64_t totalPages)
        : systemLists{maps.system}, dataLists{maps.data}, iamLists{maps.iam}, total(totalPages) {
        step = progressStep(total);
        nextProgress = step;
    }
};

void mapFile(int16_t fileId, uint64_t count, MappingState& state, const FilePageWalker& walk, MappedFileNumbers numbers,
             const PassControl& control) {
    MessageSink& sink = *control.sink;
    walk(fileId, count, control.stop, [&](uint64_t index, Bytes page) {
        if (control.stop.requested()) return false;
        int32_t objectId = readI32(page, header::kObjectId);
        uint8_t pageType = readU8(page, header::kPageType);
        PageEntry entry;
        entry.fileNumber = fileId == 1 || numbers.fromHeaders ? int16_t(readU16(page, header::kThisFile)) : fileId;
        entry.pageNumber = int32_t(index);
        entry.pageType = pageType;
        entry.indexId = readU16(page, header::kIndexId);
        ++state.typeCounts[pageType];
        // A page of a database names its own position and a known type in a
        // header of version 1; bytes of any other file almost never do.
        if (namesItsOwnPlace(page, index)) ++state.recognized;
        if (objectId > 0 && objectId <= kLastSystemObjectId && entry.indexId < kFirstUserIndexId) {
            state.systemLists.append(objectId, entry);
            ++state.systemPages;
        }
        if (objectId > 0 && pageType == kDataPage) state.dataLists.append(objectId, entry);
        if (objectId > 0 && pageType == kIamPage) state.iamLists.append(objectId, entry);
        if (++state.mapped == state.nextProgress) {
            sink.setProgressPos(progressValue(state.mapped));
            state.nextProgress += state.step;
        }
        return true;
    });
}

}  // namespace

bool mapFiles(PageMaps& maps, const std::vector<SourceFile>& files, const FilePageWalker& walk,
              MappedFileNumbers numbers, const PassControl& control) {
    MessageSink& sink = *control.sink;
    maps = PageMaps();
    uint64_t total = 0;
    for (const SourceFile& file : files) total += file.pageCount;
    MappingState state(maps, total);
    sink.setProgressRange(0, progressValue(state.total));
    sink.setProgressPos(0);
    sink.setStatusText(openText::kMapping);
    for (const SourceFile& file : files) {
        if (control.stop.requested()) break;
        mapFile(file.fileId, file.pageCount, state, walk, numbers, control);
    }
    for (int type = 0; type < 256; ++type)
        if (state.typeCounts[type]) maps.typeCounts[type] = state.typeCounts[type];
    maps.stopped = control.stop.requested();
    sink.setProgressPos(progressValue(state.total));
    sink.setStatusText(openText::kMappingDone);
    maps.recognizedPages = state.recognized;
    return state.systemPages > 0 && state.recognized > 0;
}

void mapAddedFile(PageMaps& maps, int16_t fileId, uint64_t pageCount, const FilePageWalker& walk,
                  MappedFileNumbers numbers, const PassControl& control) {
    MappingState state(maps, pageCount);
    mapFile(fileId, pageCount, state, walk, numbers, control);
    for (int type = 0; type < 256; ++type)
        if (state.typeCounts[type]) maps.typeCounts[type] += state.typeCounts[type];
    maps.recognizedPages += state.recognized;
}

}  // namespace pw
