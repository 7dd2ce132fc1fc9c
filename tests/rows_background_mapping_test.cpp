// The whole-file pass on a thread of its own (the desktop application maps in
// the background while the user reads tables):
// - a reader that needs the map meanwhile waits for that pass and gets its
//   result, the same as a pass of its own would give;
// - a reader whose Stop is requested while it waits gives up with an empty
//   map marked stopped, and the file stays unmapped;
// - a pass ended by its own Stop keeps nothing: a later request maps the
//   whole file.
// The pass is held at its first progress report, so that the other thread
// is known to meet it running.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "storage/DatabaseFile.h"
#include "tests/TestSupport.h"
#include "tools/fixtures/JobOwner.h"
#include "tools/fixtures/LostAndFoundFixture.h"

namespace pw {
namespace {

// Holds the pass at its first progress report until released.
class HeldProgress : public MessageSink {
public:
    void setProgressPos(uint32_t) override {
        if (held_) return;
        held_ = true;
        reached_.set_value();
        release_.get_future().wait();
    }
    void waitUntilHeld() { reached_.get_future().wait(); }
    void release() { release_.set_value(); }

private:
    bool held_ = false;
    std::promise<void> reached_;
    std::promise<void> release_;
};

DatabaseFileOptions whenNeeded() { return DatabaseFileOptions{false, MappingPolicy::WhenNeeded, {}}; }

// The data pages by object id, as a pass of the file's own gives them.
std::map<int32_t, size_t> dataPagesByObject(const PageMaps& maps) {
    std::map<int32_t, size_t> pages;
    for (const auto& [objectId, list] : maps.data) pages[objectId] = list.size();
    return pages;
}

class BackgroundMapping : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(fixtures::writeLostAndFoundDatabase(dir.file("lost.mdf")));
        fixtures::JobOwner referenceContext;
        DatabaseFile reference(path(), DatabaseFileOptions{false, MappingPolicy::AtOpen, {}}, referenceContext);
        ASSERT_TRUE(reference.isOpen());
        expected = dataPagesByObject(reference.pageMaps());
        // Both orphan units have data pages (the table's carry its unit's ids).
        ASSERT_EQ(expected.count(fixtures::kDroppedTableObjectId), 1u);
        ASSERT_EQ(expected.count(fixtures::kOddRecordsObjectId), 1u);
    }
    std::string path() { return dir.file("lost.mdf").string(); }

    test::TempDir dir;
    std::map<int32_t, size_t> expected;
};

TEST_F(BackgroundMapping, AReaderWaitsForThePassAndGetsItsMap) {
    fixtures::JobOwner context;
    DatabaseFile file(path(), whenNeeded(), context);
    ASSERT_TRUE(file.isOpen());
    ASSERT_FALSE(file.isMapped());  // the boot page is at its place: no pass at open

    HeldProgress progress;
    std::atomic<bool> cancel{false};
    bool passMapped = false;
    std::thread pass([&] {
        passMapped = file.requestMapping("in the background", MappingCause::Asked, StopSignal(cancel), progress);
    });
    progress.waitUntilHeld();
    std::atomic<bool> readerDone{false};
    std::map<int32_t, size_t> read;
    bool readStopped = true;
    std::thread reader([&] {
        const PageMaps& maps = file.pageMaps();
        read = dataPagesByObject(maps);
        readStopped = maps.stopped;
        readerDone = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(readerDone.load());  // the pass holds the map
    progress.release();
    pass.join();
    reader.join();

    EXPECT_TRUE(passMapped);
    EXPECT_TRUE(file.isMapped());
    EXPECT_FALSE(readStopped);
    EXPECT_EQ(read, expected);
    EXPECT_EQ(file.mappingReason(), "in the background");
}

TEST_F(BackgroundMapping, StopEndsTheWaitAndAStoppedPassKeepsNothing) {
    fixtures::JobOwner context;
    DatabaseFile file(path(), whenNeeded(), context);
    ASSERT_FALSE(file.isMapped());

    HeldProgress progress;
    std::atomic<bool> cancel{false};
    bool passMapped = true;
    std::thread pass([&] {
        passMapped = file.requestMapping("in the background", MappingCause::Asked, StopSignal(cancel), progress);
    });
    progress.waitUntilHeld();

    // The reader's own Stop: it gives up waiting, with nothing mapped.
    context.stop.request();
    const PageMaps& given = file.pageMaps();
    EXPECT_TRUE(given.stopped);
    EXPECT_TRUE(given.data.empty());
    EXPECT_FALSE(file.isMapped());
    context.stop.clear();

    // The pass's own Stop: the file is left unmapped.
    cancel = true;
    progress.release();
    pass.join();
    EXPECT_FALSE(passMapped);
    EXPECT_FALSE(file.isMapped());
    EXPECT_EQ(file.mappingReason(), "");

    // A later request maps the whole file.
    const PageMaps& maps = file.pageMaps();
    EXPECT_TRUE(file.isMapped());
    EXPECT_FALSE(maps.stopped);
    EXPECT_EQ(dataPagesByObject(maps), expected);
}

}  // namespace
}  // namespace pw
