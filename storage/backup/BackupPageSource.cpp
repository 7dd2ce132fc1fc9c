#include "storage/backup/BackupPageSource.h"

#include <algorithm>
#include <array>
#include <bit>

#include "storage/BootPage.h"
#include "storage/PageHeader.h"
#include "storage/backup/DifferentialBase.h"
#include "storage/backup/StripeSiblings.h"

namespace pw {

namespace {

constexpr size_t kMaxMedia = 255;
constexpr size_t kMissingRangesInMessage = 4;
// Pages whose allocation is checked, over all files (about 8.5 billion: the
// walk takes a step per 8,088 pages, so this bounds it to ~1 million steps).
constexpr uint64_t kMaxCheckedPages = uint64_t(allocation::kPfsInterval) << 20;

// Two media hold the same set when their configuration says so (same
// database, same LSN range); without one, the same kind and date.
bool sameSet(const BackupSetInfo& a, const BackupSetInfo& b) {
    if (a.kind != b.kind) return false;
    if (a.config.found && b.config.found)
        return a.config.firstLsn == b.config.firstLsn && a.config.lastLsn == b.config.lastLsn &&
               a.config.databaseName == b.config.databaseName;
    return a.backupDate == b.backupDate;
}

}  // namespace

BackupPageSource::BackupPageSource(const std::vector<std::string>& paths, BackupOpenOptions options)
    : options_(std::move(options)) {
    open({}, {}, paths);
}

BackupPageSource::BackupPageSource(std::vector<std::shared_ptr<const ByteSource>> sources,
                                   std::vector<std::string> labels, BackupOpenOptions options)
    : options_(std::move(options)) {
    open(std::move(sources), std::move(labels), {});
}

void BackupPageSource::addProblem(BackupProblemKind kind, std::string message, uint64_t count) const {
    BackupProblem problem;
    problem.kind = kind;
    problem.path = media_.empty() ? std::string() : media_.front()->path();
    problem.count = count;
    problem.message = std::move(message);
    problems_.push_back(std::move(problem));
}

void BackupPageSource::open(std::vector<std::shared_ptr<const ByteSource>> sources, std::vector<std::string> labels,
                            std::vector<std::string> paths) {
    paths_ = paths;
    const size_t count = sources.empty() ? paths.size() : sources.size();
    for (size_t i = 0; i < count; ++i) {
        std::unique_ptr<BackupMedium> medium;
        if (sources.empty()) {
            medium = BackupMedium::readFile(paths[i], options_.cachedChunks);
        } else {
            std::string label = i < labels.size() ? labels[i] : "backup " + std::to_string(i + 1);
            medium = BackupMedium::readSource(std::move(sources[i]), label, options_.cachedChunks);
        }
        if (!medium->isBackup()) {
            auto list = medium->problems();
            problems_.insert(problems_.end(), list.begin(), list.end());
            continue;
        }
        if (media_.size() == kMaxMedia) {
            addProblem(BackupProblemKind::LimitReached, "more than 255 stripe members; the rest are not read");
            break;
        }
        media_.push_back(std::move(medium));
    }
    if (media_.empty()) return;
    const std::vector<BackupSetInfo>& sets = media_.front()->sets();
    if (sets.empty()) {
        addProblem(BackupProblemKind::NoFullSet, "the backup holds no backup set");
        return;
    }
    applied_ = chooseSets(sets);
    if (applied_.empty()) return;

    open_ = true;
    if (options_.findPagesOnDemand && canFindPagesOnDemand()) {
        std::vector<ExtentFinder::Stream> streams;
        const BackupMedium& medium = *media_.front();
        for (int position : applied_)
            for (const MtfStreamRef& stream : medium.sets()[size_t(position - 1)].dataStreams)
                streams.push_back({&medium.stream(), 0, stream.dataOffset + backupset::kStreamPrefix,
                                   (stream.length - backupset::kStreamPrefix) / kPageSize});
        finder_ = std::make_unique<ExtentFinder>(std::move(streams));
        if (describeFilesOnDemand()) {
            readBootFacts();
            return;
        }
    }
    ensureIndexed();
    if (!finder_) readBootFacts();
}

bool BackupPageSource::canFindPagesOnDemand() const {
    if (media_.size() != 1 || !problems_.empty() || !baseMedia_.empty() || !withoutFullSet_.empty()) return false;
    const BackupMedium& medium = *media_.front();
    if (medium.mediaFamilyCount() != 1 || !medium.problems().empty()) return false;
    for (int position : applied_)
        for (const MtfStreamRef& stream : medium.sets()[size_t(position - 1)].dataStreams)
            if (stream.truncated || stream.length < backupset::kStreamPrefix ||
                (stream.length - backupset::kStreamPrefix) % kPageSize != 0)
                return false;
    return true;
}

// The files as their header pages describe them, found through the finder.
// False when that is not enough (a data file named in the backup without
// its header page): the index then describes them.
bool BackupPageSource::describeFilesOnDemand() {
    constexpr uint32_t kLogFileId = 2;  // the first log file: no pages in the data streams
    const BackupSetInfo& lastSet = media_.front()->sets()[size_t(applied_.back() - 1)];
    if (!lastSet.config.found) return false;
    std::array<uint8_t, kPageSize> page{};
    for (const BackupFileName& named : lastSet.config.files) {
        if (named.fileId == 0 || named.fileId > uint32_t(INT16_MAX)) return false;
        const auto fileId = int16_t(named.fileId);
        const std::optional<ExtentFinder::Found> found = finder_->find(PagePointer{fileId, 0});
        if (!found) {
            if (named.fileId == kLogFileId) continue;
            return false;
        }
        if (!memberMedium(found->member).stream().readExact(found->offset, page)) return false;
        const FileHeaderPage facts = parseFileHeaderPage(page);
        if (!facts.valid || facts.fileId != fileId || facts.sizeInPages == 0) return false;
        BackupDatabaseFile file;
        file.fileId = fileId;
        file.pageCount = facts.sizeInPages;
        file.sizeFromHeader = true;
        file.logicalName = named.logicalName;
        file.physicalName = named.physicalName;
        filesOnDemand_.push_back(file);
    }
    std::sort(filesOnDemand_.begin(), filesOnDemand_.end(),
              [](const BackupDatabaseFile& a, const BackupDatabaseFile& b) { return a.fileId < b.fileId; });
    return !filesOnDemand_.empty() && filesOnDemand_.front().fileId == 1;
}

void BackupPageSource::ensureIndexed() const {
    std::call_once(indexOnce_, [this] { buildIndex(); });
}

void BackupPageSource::buildIndex() const {
    if (media_.empty() || applied_.empty()) {  // nothing was read: an empty index
        indexed_.store(true);
        return;
    }
    std::vector<bool> memberUsed(media_.size(), false);
    if (baseSet_) {
        std::vector<bool> baseUsed(baseMedia_.size(), false);
        addSetStreams(baseMedia_, media_.size(), baseMedia_.front()->sets()[size_t(baseSet_ - 1)], baseUsed);
        const size_t baseMembers = size_t(std::count(baseUsed.begin(), baseUsed.end(), true));
        const uint16_t baseFamily = baseMedia_.front()->mediaFamilyCount();
        if (baseFamily > baseMembers)
            addProblem(BackupProblemKind::IncompleteStripe,
                       "the full backup " + basePath_ + " is striped over " + std::to_string(baseFamily) +
                           " members, " + std::to_string(baseMembers) + " read; pages of the others are missing",
                       baseFamily - baseMembers);
    }
    const std::vector<BackupSetInfo>& sets = media_.front()->sets();
    for (int position : applied_) {
        std::vector<bool> used(media_.size(), false);
        addSetStreams(media_, 0, sets[size_t(position - 1)], used);
        for (size_t m = 0; m < used.size(); ++m) memberUsed[m] = memberUsed[m] || used[m];
    }
    index_.finish();
    // From here on pages are read through the index (the checks below read
    // allocation pages).
    indexed_.store(true);

    const size_t members = size_t(std::count(memberUsed.begin(), memberUsed.end(), true));
    if (mediaFamilyCount() > members)
        addProblem(BackupProblemKind::IncompleteStripe,
                   "striped backup of " + std::to_string(mediaFamilyCount()) + " members, " + std::to_string(members) +
                       " read; pages of the others are missing",
                   mediaFamilyCount() - members);
    describeFiles();
    if (!withoutFullSet_.empty())
        addProblem(BackupProblemKind::NoFullSet,
                   withoutFullSet_ + "; " + std::to_string(missingCount_) +
                       " allocated pages are therefore missing (a full backup of the database holds them)",
                   missingCount_);
}

void BackupPageSource::addSetStreams(const std::vector<std::unique_ptr<BackupMedium>>& media, size_t firstMember,
                                     const BackupSetInfo& reference, std::vector<bool>& memberUsed) const {
    const size_t position = size_t(reference.position);
    for (size_t m = 0; m < media.size(); ++m) {
        const BackupMedium& medium = *media[m];
        if (position > medium.sets().size() || !sameSet(medium.sets()[position - 1], reference)) {
            addProblem(BackupProblemKind::StripeMismatch, medium.path() + " holds no set matching set " +
                                                              std::to_string(position) + " of " +
                                                              media.front()->path() + "; it is not read");
            continue;
        }
        memberUsed[m] = true;
        for (const MtfStreamRef& stream : medium.sets()[position - 1].dataStreams)
            index_.addDataStream(medium.stream(), uint8_t(firstMember + m), stream, medium.path(),
                                 medium.isCompressed(), problems_);
    }
}

const BackupMedium& BackupPageSource::memberMedium(size_t index) const {
    return index < media_.size() ? *media_[index] : *baseMedia_[index - media_.size()];
}

bool BackupPageSource::attachBase(const BackupSetInfo& differential) {
    std::vector<std::string> basePaths = options_.basePaths;
    if (basePaths.empty()) {
        if (!options_.findBaseBeside || paths_.empty()) return true;
        const std::optional<std::string> found = findDifferentialBaseBeside(paths_.front(), differential);
        if (!found) return true;
        basePaths = findStripeSiblings(*found);
    }
    for (const std::string& path : basePaths) {
        std::unique_ptr<BackupMedium> medium = BackupMedium::readFile(path, options_.cachedChunks);
        if (!medium->isBackup()) {
            addProblem(BackupProblemKind::BaseMismatch,
                       path + " is no backup, so not the full backup of differential set " +
                           std::to_string(differential.position) + " (" + formatDifferentialBase(differential) + ")");
            return false;
        }
        if (media_.size() + baseMedia_.size() == kMaxMedia) break;
        baseMedia_.push_back(std::move(medium));
    }
    const int position = differentialBasePosition(baseMedia_.front()->sets(), differential);
    if (!position) {
        addProblem(BackupProblemKind::BaseMismatch, basePaths.front() + " holds no full set that differential set " +
                                                        std::to_string(differential.position) +
                                                        " is based on (it names " +
                                                        formatDifferentialBase(differential) + ")");
        baseMedia_.clear();
        return false;
    }
    basePath_ = basePaths.front();
    baseSet_ = position;
    return true;
}

std::vector<int> BackupPageSource::chooseSets(const std::vector<BackupSetInfo>& sets) {
    std::vector<int> chosen;
    if (options_.setPosition > 0) {
        if (size_t(options_.setPosition) > sets.size()) {
            addProblem(BackupProblemKind::NoFullSet, "there is no set " + std::to_string(options_.setPosition) +
                                                         " (the backup holds " + std::to_string(sets.size()) + ")");
            return chosen;
        }
        const BackupSetInfo& target = sets[size_t(options_.setPosition - 1)];
        if (target.kind == BackupSetKind::Differential) {
            int base = 0;
            for (int i = options_.setPosition - 1; i >= 1 && base == 0; --i)
                if (sets[size_t(i - 1)].kind == BackupSetKind::Full) base = i;
            if (base) {
                chosen.push_back(base);
            } else {
                if (!attachBase(target)) return chosen;
                if (!baseSet_)
                    withoutFullSet_ = "no full set before differential set " + std::to_string(options_.setPosition) +
                                      " and none found beside it: only its changed extents are read";
            }
        }
        chosen.push_back(options_.setPosition);
        return chosen;
    }
    int lastFull = 0;
    for (const BackupSetInfo& set : sets)
        if (set.kind == BackupSetKind::Full) lastFull = set.position;
    if (lastFull) {
        chosen.push_back(lastFull);
        if (options_.applyDifferentials)
            for (const BackupSetInfo& set : sets)
                if (set.position > lastFull && set.kind == BackupSetKind::Differential) chosen.push_back(set.position);
        return chosen;
    }
    int lastWithData = 0;
    for (const BackupSetInfo& set : sets)
        if (!set.dataStreams.empty()) lastWithData = set.position;
    if (lastWithData) {
        const BackupSetInfo& last = sets[size_t(lastWithData - 1)];
        if (last.kind == BackupSetKind::Differential) {
            if (!attachBase(last)) return chosen;
            if (baseSet_) {
                chosen.push_back(lastWithData);
                return chosen;
            }
        }
        chosen.push_back(lastWithData);
        withoutFullSet_ = "no full set in the backup" +
                          std::string(last.kind == BackupSetKind::Differential ? " or beside it" : "") +
                          ": only the pages of " + backupSetKindName(last.kind) + " set " +
                          std::to_string(lastWithData) + " are read";
        return chosen;
    }
    bool onlyLog = true;
    for (const BackupSetInfo& set : sets) onlyLog = onlyLog && set.kind == BackupSetKind::Log;
    if (onlyLog)
        addProblem(BackupProblemKind::LogBackup, "a transaction log backup: its sets hold log blocks, no data pages");
    else addProblem(BackupProblemKind::NoFullSet, "no set holds data pages");
    return chosen;
}

void BackupPageSource::describeFiles() const {
    std::array<uint8_t, kPageSize> page{};
    const BackupSetInfo& lastSet = media_.front()->sets()[size_t(applied_.back() - 1)];
    // Extents are sorted by file: one pass gives each file's pages held and
    // its highest page.
    for (const ExtentLocation& e : index_.extents()) {
        if (databaseFiles_.empty() || databaseFiles_.back().fileId != e.fileId) {
            BackupDatabaseFile file;
            file.fileId = e.fileId;
            databaseFiles_.push_back(file);
        }
        BackupDatabaseFile& file = databaseFiles_.back();
        file.pagesPresent += std::popcount(e.presentMask);
        if (e.presentMask)
            file.pageCount =
                std::max<uint64_t>(file.pageCount, uint64_t(e.firstPage) + 8 - std::countl_zero(e.presentMask));
    }
    uint64_t pagesToCheck = kMaxCheckedPages;
    for (BackupDatabaseFile& file : databaseFiles_) {
        const int16_t fileId = file.fileId;
        if (readIndexed(PagePointer{fileId, 0}, std::span<uint8_t, kPageSize>(page)) == PageReadStatus::Ok) {
            FileHeaderPage facts = parseFileHeaderPage(page);
            if (facts.valid && facts.fileId == fileId && facts.sizeInPages > 0) {
                file.pageCount = facts.sizeInPages;
                file.sizeFromHeader = true;
            }
        }
        for (const BackupFileName& named : lastSet.config.files) {
            if (named.fileId == uint32_t(uint16_t(fileId))) {
                file.logicalName = named.logicalName;
                file.physicalName = named.physicalName;
            }
        }
        if (!file.sizeFromHeader)
            addProblem(BackupProblemKind::AllocationUnknown,
                       "file " + std::to_string(fileId) +
                           ": no file header page; its size is taken from the highest page held");

        // The check costs a step per 8,088 pages claimed: a hostile size is
        // cut to what is left of the budget.
        uint64_t checked = std::min(file.pageCount, pagesToCheck);
        pagesToCheck -= checked;
        if (checked < file.pageCount)
            addProblem(BackupProblemKind::LimitReached,
                       "file " + std::to_string(fileId) + ": allocation checked for the first " +
                           std::to_string(checked) + " of " + std::to_string(file.pageCount) + " pages");
        AllocationCoverage coverage = checkAllocationCoverage(*this, fileId, checked, [&](uint32_t number) {
            return index_.contains(PagePointer{fileId, int32_t(number)});
        });
        allocatedCount_ += coverage.allocatedPages;
        missingCount_ += coverage.missingPages;
        missing_.insert(missing_.end(), coverage.missing.begin(), coverage.missing.end());
        if (coverage.missingPages) {
            std::string ranges;
            for (size_t i = 0; i < coverage.missing.size() && i < kMissingRangesInMessage; ++i) {
                const PageRange& r = coverage.missing[i];
                ranges += (i ? ", " : "") + std::to_string(r.firstPage) +
                          (r.count > 1 ? ".." + std::to_string(r.firstPage + r.count - 1) : std::string());
            }
            if (coverage.missing.size() > kMissingRangesInMessage) ranges += ", ...";
            addProblem(BackupProblemKind::MissingPages,
                       "file " + std::to_string(fileId) + ": " + std::to_string(coverage.missingPages) +
                           " allocated pages are not in the backup (" + ranges + ")",
                       coverage.missingPages);
        }
        if (coverage.unknownPages)
            addProblem(BackupProblemKind::AllocationUnknown,
                       "file " + std::to_string(fileId) + ": the allocation maps of " +
                           std::to_string(coverage.unknownPages) + " pages are not in the backup",
                       coverage.unknownPages);
    }
}

void BackupPageSource::readBootFacts() {
    std::array<uint8_t, kPageSize> page{};
    if (readPage(PagePointer{1, kBootPageNumber}, std::span<uint8_t, kPageSize>(page)) == PageReadStatus::Ok &&
        readU8(Bytes(page), header::kPageType) == kBootPage) {
        BootPage boot{Bytes(page)};
        boot_ = BackupBootFacts{boot.version, boot.createVersion, boot.databaseName, int32_t(boot.collationId)};
    }
}

PageReadStatus BackupPageSource::readPage(PagePointer page, std::span<uint8_t, kPageSize> out) const {
    if (finder_ && !indexed_.load()) {
        if (const std::optional<ExtentFinder::Found> found = finder_->find(page))
            return memberMedium(found->member).stream().readExact(found->offset, out) ? PageReadStatus::Ok
                                                                                      : PageReadStatus::Unreadable;
        // Not found by bisection: the index answers for certain.
        ensureIndexed();
    }
    return readIndexed(page, out);
}

PageReadStatus BackupPageSource::readIndexed(PagePointer page, std::span<uint8_t, kPageSize> out) const {
    const ExtentLocation* location = index_.find(page);
    if (!location) return PageReadStatus::Absent;
    const uint64_t slot = uint64_t(uint32_t(page.pageNumber) % kPagesPerExtent);
    const BackupMedium& medium = memberMedium(location->member);
    return medium.stream().readExact(location->offset + slot * kPageSize, out) ? PageReadStatus::Ok
                                                                               : PageReadStatus::Unreadable;
}

void BackupPageSource::scanPages(int16_t fileId, uint64_t first, uint64_t count, const PageVisitor& visit) const {
    ensureIndexed();
    PageSource::scanPages(fileId, first, count, visit);
}

std::vector<SourceFile> BackupPageSource::files() const {
    std::vector<SourceFile> list;
    for (const BackupDatabaseFile& file : findsPagesOnDemand() ? filesOnDemand_ : databaseFiles())
        list.push_back({file.fileId, file.pageCount, media_.empty() ? std::string() : media_.front()->path()});
    return list;
}

const std::vector<BackupDatabaseFile>& BackupPageSource::databaseFiles() const {
    ensureIndexed();
    return databaseFiles_;
}

const BackupPageIndex& BackupPageSource::index() const {
    ensureIndexed();
    return index_;
}

uint64_t BackupPageSource::missingPageCount() const {
    ensureIndexed();
    return missingCount_;
}

const std::vector<PageRange>& BackupPageSource::missingPages() const {
    ensureIndexed();
    return missing_;
}

uint64_t BackupPageSource::allocatedPageCount() const {
    ensureIndexed();
    return allocatedCount_;
}

const std::vector<BackupSetInfo>& BackupPageSource::sets() const {
    static const std::vector<BackupSetInfo> none;
    return media_.empty() ? none : media_.front()->sets();
}

bool BackupPageSource::isCompressed() const { return !media_.empty() && media_.front()->isCompressed(); }

uint16_t BackupPageSource::mediaFamilyCount() const { return media_.empty() ? 1 : media_.front()->mediaFamilyCount(); }

std::vector<BackupProblem> BackupPageSource::problems() const {
    std::vector<BackupProblem> list;
    for (const auto* media : {&media_, &baseMedia_})
        for (const auto& medium : *media) {
            auto own = medium->problems();
            list.insert(list.end(), own.begin(), own.end());
        }
    list.insert(list.end(), problems_.begin(), problems_.end());
    return list;
}

}  // namespace pw
