/*
 * Produces a large PNG image as numbered pieces, each a fixed count of rows, in one run that can
 * be resumed or as separate bands joined later. Drawn rows go from the renderer through a sink
 * into a CPosterPngStream, which hands finished pieces to the PNG file, to the kept batches or to
 * a band file. PieceFileHead ties stored pieces to one picture, so that pieces of another are not
 * mixed in. Pieces reach the output in ascending order, and its Finish comes before Commit on the
 * target file. The three entry points return an empty string on success, else the message for the
 * user.
 */
#include "cli/PosterRun.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "poster/PictureSink.h"
#include "render/Recolour.h"
#include "deep/DeepRender.h"
#include "picture/PosterPngStream.h"
#include "picture/WholeFile.h"

namespace {

// Row r of a band's grid is row first + r of the poster's.
class COffsetRows : public IRowStream {
public:
    COffsetRows(IRowStream& stream, int first) : m_Stream(stream), m_nFirst(first) {}
    uint8_t* Row(int row) override { return m_Stream.Row(m_nFirst + row); }
    uint8_t* WholeRow(int row) override { return m_Stream.WholeRow(m_nFirst + row); }
    bool Finish() override { return m_Stream.Finish(); }
    std::size_t BytesPerPixel() const override { return m_Stream.BytesPerPixel(); }

private:
    IRowStream& m_Stream;
    // The poster row that row 0 of the band stands for: with 200 here, a request for row 5 reaches
    // the stream as row 205.
    int m_nFirst;
};

// Keeps the first failure reported and ignores later ones, which are often mere consequences of
// it. The callbacks from Report hold a pointer to this object, so it must stay in place and
// outlive whatever holds one; the functions below therefore declare it before their files, writers
// and streams.
struct Failure {
    std::string text;
    BitmapReport Report()
    {
        return [this](const BitmapFailure& what) {
            if (text.empty()) {
                text = "cannot write " + (what.path.empty() ? std::string("the picture") : what.path);
                if (!what.reason.empty())
                    text += ": " + what.reason;
            }
        };
    }
    // The fallback serves for a step that failed without reporting a reason.
    std::string Or(const std::string& fallback) const { return text.empty() ? fallback : text; }
};

// What decides whether stored pieces belong to this job. The band fields are left alone here;
// RunBand fills them in.
PieceFileHead HeadOf(const PosterJob& job)
{
    PieceFileHead head;
    head.digest = job.digest;
    head.width = job.picture->grid.columns;
    head.height = job.picture->grid.rows;
    head.level = job.level;
    return head;
}

constexpr const char* REFUSED = "The renderer cannot draw this view (its iteration limit, or exact texts that ask "
                                 "for more precision than deep zoom takes); nothing was written.";

// Draws pieces first to end - 1 through `stream`; *bRefused when the
// renderer would not draw them.
bool DrawPieces(const PosterJob& job, CPosterPngStream& stream, int first, int end, bool* bRefused)
{
    const PictureGrid& grid = job.picture->grid;
    const long long pieceRows = PngPieceRows(grid.columns);
    // The last piece may be short, so the end is cut to the grid. With 100 rows a piece and 250
    // rows in all, pieces 1 and 2 (first 1, end 3) cover rows 100 to 249, not 299.
    const int firstRow = static_cast<int>(pieceRows * first);
    const int endRow = static_cast<int>(std::min<long long>(pieceRows * end, grid.rows));
    if (!stream.Begin(grid.columns, grid.rows, first, end))
        return false;
    // A copy, because its grid is narrowed to these rows while the job's picture must stay whole
    // for the next run of pieces.
    PictureRequest band = *job.picture;
    COffsetRows rows(stream, firstRow);
    CStreamingPictureSink sink(band.color, grid.columns, rows);
    if (job.supersample > 1) {
        // Each row of pixels is the next `supersample` rows of samples.
        const int factor = job.supersample;
        // Rows of samples are counted in the finer grid: at factor 3, pixel rows 100 to 199 are
        // the 300 sample rows from 300 on. The sampling sink passes its result on to `sink`, so
        // the rest of the path is the same as without supersampling.
        band.grid = GridRows(job.samples, firstRow * factor, (endRow - firstRow) * factor);
        CSupersamplingSink samples(band.color, band.grid.columns, band.grid.rows, factor, sink);
        if (RenderAnyDepth(band, samples, *job.observer) == RenderOutcome::Refused) {
            *bRefused = true;
            // The stream is left unfinished here. The flag lets the caller tell a refusal from a
            // failed write, as both return false.
            return false;
        }
    } else {
        band.grid = GridRows(grid, firstRow, endRow - firstRow);
        if (RenderAnyDepth(band, sink, *job.observer) == RenderOutcome::Refused) {
            *bRefused = true;
            return false;
        }
    }
    return stream.Finish();
}

// Finished pieces are kept this many to a file, each file flushed to the
// disk once: a killed run draws at most this many again, and a poster of
// thousands of pieces does not wait for a flush after each.
constexpr std::size_t KEPT_BATCH = 8;

// The file of the kept pieces from `first` on.
std::string BatchPath(const std::string& folder, int first)
{
    // The number in the name is all RunKeptPoster has to find a batch's place before opening it,
    // and it accepts a name only if this function gives the same one back.
    return folder + "/pieces-" + std::to_string(first);
}

// The pieces of a kept batch of this picture, from `first` on, one after
// the other, read whole and checked; none when any of it is not so.
std::optional<std::vector<std::pair<int, PngPiece>>> KeptBatch(const std::string& path, const PieceFileHead& want,
                                                               int first)
{
    std::string error;
    CPieceFileReader reader(FileSource(path, &error));
    if (!error.empty())
        return std::nullopt;
    PieceFileHead head;
    // A band file is turned down even when it is of the same picture, and so are pieces compressed
    // at another level.
    if (!reader.ReadHead(&head, &error) || head.bBand || head.digest != want.digest || head.width != want.width
        || head.height != want.height || head.level != want.level)
        return std::nullopt;
    std::vector<std::pair<int, PngPiece>> batch;
    while (true) {
        int at = -1;
        PngPiece piece;
        bool bEnd = false;
        // False means either the end of the file or a failure, and bEnd tells which. An empty
        // batch is refused too: RunKeptPoster steps on by the batch's size, and a step of 0 would
        // never end.
        if (!reader.ReadPiece(&at, &piece, &bEnd, &error)) {
            if (!bEnd || batch.empty())
                return std::nullopt;
            return batch;
        }
        // Pieces must follow on without a gap: in a batch from 8 on, the third must be number 10.
        if (at != first + static_cast<int>(batch.size()))
            return std::nullopt;
        batch.emplace_back(at, std::move(piece));
    }
}

// Hands each finished piece to the PNG image, and keeps the pieces a batch
// at a time (Flush at the end of each run of pieces drawn).
class CKeepingSink : public IPieceSink {
public:
    CKeepingSink(IPieceSink& png, std::string folder, PieceFileHead head, BitmapReport report)
        : m_Png(png), m_Folder(std::move(folder)), m_Head(std::move(head)), m_Report(std::move(report))
    {
    }
    bool TakePiece(int index, const PngPiece& piece) override
    {
        m_Batch.emplace_back(index, piece);
        // The PNG image gets the piece first; if that fails, the batch is not flushed by this
        // call.
        return m_Png.TakePiece(index, piece) && (m_Batch.size() < KEPT_BATCH || Flush());
    }
    bool Flush()
    {
        // Nothing is left over when a run's length is a multiple of KEPT_BATCH, since TakePiece
        // has flushed the last full batch already.
        if (m_Batch.empty())
            return true;
        const bool bKept = WriteKeptPieces(BatchPath(m_Folder, m_Batch.front().first), m_Head, m_Batch, m_Report);
        // Emptied even after a failed write, so that the next batch starts with its own first
        // piece.
        m_Batch.clear();
        return bKept;
    }

private:
    IPieceSink& m_Png;
    std::string m_Folder;
    PieceFileHead m_Head;
    BitmapReport m_Report;
    std::vector<std::pair<int, PngPiece>> m_Batch;
};

} // namespace

std::string KeptPiecesFolder(const std::string& target)
{
    return target + ".pieces";
}

// Sorts out what an earlier run left in the folder, then walks the pieces from 0 up, copying kept
// batches and drawing the gaps between them. With 20 pieces and a kept batch of 0 to 7, it copies
// those, draws 8 to 19 and keeps them as pieces-8 and pieces-16.
std::string RunKeptPoster(const PosterJob& job, const std::string& target)
{
    namespace fs = std::filesystem;
    const PictureGrid& grid = job.picture->grid;
    const int pieces = PngPieceCount(grid.columns, grid.rows);
    const std::string folder = KeptPiecesFolder(target);
    const PieceFileHead head = HeadOf(job);
    std::error_code error;
    // A folder that exists already is no error: it is how a run finds the pieces of the one
    // before.
    fs::create_directory(folder, error);
    if (error || !fs::is_directory(folder, error))
        return "cannot keep the finished pieces in " + folder + ": " + error.message();
    // A run that fails before it has finished a piece leaves no folder.
    struct EmptyFolderGoes {
        // A reference, so the guard must be declared after `folder`, to be destroyed before it.
        // From here on it acts at every return.
        const std::string& folder;
        ~EmptyFolderGoes()
        {
            std::error_code ignored;
            if (fs::is_empty(folder, ignored))
                fs::remove(folder, ignored);
        }
    } emptyFolderGoes{folder};

    // The batches finished for this picture, each checked whole now and
    // read again when its turn comes; anything else in the folder goes, and
    // so does a batch that overlaps one taken before it.
    std::map<int, std::string> batches;  // by the first piece
    // True for each piece that some batch in `batches` holds. Those batches never overlap and have
    // no gaps inside, which the drawing loop relies on.
    std::vector<bool> kept(static_cast<std::size_t>(pieces), false);
    std::map<int, fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder, error)) {
        const std::string name = entry.path().filename().string();
        int first = -1;
        // At most 10 digits pass, so std::stoll cannot overflow.
        if (name.rfind("pieces-", 0) == 0 && name.size() > 7 && name.size() < 18
            && name.find_first_not_of("0123456789", 7) == std::string::npos)
            first = static_cast<int>(std::stoll(name.substr(7)));
        // Building the path again rejects other spellings of a number: "pieces-007" reads as 7,
        // whose file is "pieces-7". It also rejects a number too large for an int.
        if (first >= 0 && first < pieces && BatchPath(folder, first) == entry.path().string()
            && found.emplace(first, entry.path()).second)
            continue;
        fs::remove_all(entry.path(), error);
    }
    // In ascending order, so of two overlapping batches the one that starts lower stays. With 0 to
    // 7 and 4 to 11, the second is removed and 8 to 11 are drawn again.
    for (const auto& [first, path] : found) {
        // The pieces are released after each check and only path and flags remain, so that memory
        // holds one batch at a time.
        const auto batch = KeptBatch(path.string(), head, first);
        bool bFree = batch.has_value();
        if (batch)
            for (const auto& piece : *batch)
                bFree = bFree && piece.first < pieces && !kept[static_cast<std::size_t>(piece.first)];
        if (!bFree) {
            fs::remove(path, error);
            continue;
        }
        for (const auto& piece : *batch)
            kept[static_cast<std::size_t>(piece.first)] = true;
        batches.emplace(first, path.string());
    }

    Failure failure;
    CWholeFile file;
    if (!file.Begin(target, ExistingFile::Replace, failure.Report()))
        return failure.Or("cannot write " + target);
    CPngPieceFile png(file, failure.Report());
    if (!png.Begin(job.head, job.level))
        return failure.Or("cannot write " + target);
    CKeepingSink keeping(png, folder, head, failure.Report());
    CPosterPngStream stream(keeping, failure.Report(), {job.level, job.threads});
    for (int k = 0; k < pieces;) {
        if (kept[static_cast<std::size_t>(k)]) {
            // A kept piece met here is always the first of its batch, because k moves past whole
            // batches or stops at the first kept piece after a gap. So at(k) finds an entry.
            const std::string& path = batches.at(k);
            const auto batch = KeptBatch(path, head, k);
            if (!batch)
                return failure.Or("the kept pieces " + path + " could not be read again");
            // Straight into the PNG image and not through `keeping`, which would store the pieces
            // a second time.
            for (const auto& [index, piece] : *batch)
                if (!png.TakePiece(index, piece))
                    return failure.Or("cannot write " + target);
            k += static_cast<int>(batch->size());
            continue;
        }
        int end = k + 1;
        while (end < pieces && !kept[static_cast<std::size_t>(end)])
            ++end;
        bool bRefused = false;
        // Flushed after each gap, even with fewer than KEPT_BATCH pieces. Otherwise a batch could
        // span the kept pieces between two gaps, and KeptBatch would refuse it in the next run for
        // its missing numbers.
        if (!DrawPieces(job, stream, k, end, &bRefused) || !keeping.Flush())
            return bRefused ? REFUSED : failure.Or("The picture could not be written.");
        k = end;
    }
    if (!png.Finish() || !file.Commit())
        return failure.Or("The picture could not be written to " + target + ".");
    // Only after the commit: until then a failure leaves the finished batches for another run.
    fs::remove_all(folder, error);
    return {};
}

std::string RunBand(const PosterJob& job, int band, int bands, const std::string& target)
{
    const PictureGrid& grid = job.picture->grid;
    const int pieces = PngPieceCount(grid.columns, grid.rows);
    const int first = BandFirstPiece(pieces, band, bands);
    // The end is the next band's first piece, so neighbouring bands meet without gap or overlap.
    // JoinBands uses the same function to check what each band must hold.
    const int end = BandFirstPiece(pieces, band + 1, bands);
    Failure failure;
    CWholeFile file;
    if (!file.Begin(target, ExistingFile::Replace, failure.Report()))
        return failure.Or("cannot write " + target);
    CBandFileWriter writer(file, failure.Report());
    PieceFileHead head = HeadOf(job);
    head.bBand = true;
    head.band = band;
    head.bands = bands;
    // The image's head travels in each band file, since JoinBands has no job to take it from.
    head.head = job.head;
    if (!writer.Begin(head))
        return failure.Or("cannot write " + target);
    CPosterPngStream stream(writer, failure.Report(), {job.level, job.threads});
    // A band of more bands than pieces may hold none.
    bool bRefused = false;
    // An empty band still gets its file, with a head and no pieces, because JoinBands asks for
    // every band number.
    if (first < end && !DrawPieces(job, stream, first, end, &bRefused))
        return bRefused ? REFUSED : failure.Or("The band could not be written.");
    if (!writer.Finish() || !file.Commit())
        return failure.Or("The band could not be written to " + target + ".");
    return {};
}

// Goes through the files twice: the heads, so that a wrong set is refused before the target is
// begun, then the pieces. The files may be given in any order, as the map sorts them by band.
std::string JoinBands(const std::vector<std::string>& bandFiles, const std::string& target)
{
    // Every band's head first: one picture, each band once, none missing.
    std::map<int, std::string> byBand;
    PieceFileHead first;
    for (const std::string& path : bandFiles) {
        std::string error;
        CPieceFileReader reader(FileSource(path, &error));
        PieceFileHead head;
        if (!error.empty() || !reader.ReadHead(&head, &error))
            return "--join: \"" + path + "\": " + error + ".";
        if (!head.bBand)
            return "--join: \"" + path + "\" is a kept piece, not a band file.";
        if (byBand.empty()) {
            first = head;
        } else if (head.digest != first.digest || head.width != first.width || head.height != first.height
                   || head.level != first.level || head.bands != first.bands || head.head != first.head) {
            return "--join: \"" + path + "\" is a band of another picture than \"" + byBand.begin()->second + "\".";
        }
        // A failed emplace leaves the earlier entry alone, so the lookup in the message names the
        // file that came first.
        if (!byBand.emplace(head.band, path).second)
            return "--join: \"" + path + "\" and \"" + byBand[head.band] + "\" are both band "
                 + std::to_string(head.band) + " of " + std::to_string(head.bands) + ".";
    }
    for (int band = 0; band < first.bands; ++band)
        if (byBand.find(band) == byBand.end())
            return "--join: band " + std::to_string(band) + " of " + std::to_string(first.bands) + " is missing.";

    Failure failure;
    CWholeFile file;
    if (!file.Begin(target, ExistingFile::Replace, failure.Report()))
        return failure.Or("cannot write " + target);
    CPngPieceFile png(file, failure.Report());
    if (!png.Begin(first.head, first.level))
        return failure.Or("cannot write " + target);
    const int pieces = PngPieceCount(first.width, first.height);
    for (const auto& [band, path] : byBand) {
        std::string error;
        CPieceFileReader reader(FileSource(path, &error));
        PieceFileHead head;
        // Read again to bring the new reader to the pieces, which follow the head.
        if (!error.empty() || !reader.ReadHead(&head, &error))
            return "--join: \"" + path + "\": " + error + ".";
        int expected = BandFirstPiece(pieces, band, first.bands);
        const int end = BandFirstPiece(pieces, band + 1, first.bands);
        while (true) {
            int index = -1;
            PngPiece piece;
            bool bEnd = false;
            if (!reader.ReadPiece(&index, &piece, &bEnd, &error)) {
                if (!bEnd)
                    return "--join: \"" + path + "\": " + error + ".";
                break;
            }
            // For a band of pieces 10 to 14, the sequence 10, 11, 13 stops here with 13 where 12
            // belongs; a piece 15 after a full band is refused as well.
            if (index != expected || index >= end)
                return "--join: \"" + path + "\" holds piece " + std::to_string(index) + " where piece "
                     + std::to_string(expected) + " belongs.";
            if (!png.TakePiece(index, piece))
                return failure.Or("cannot write " + target);
            ++expected;
        }
        // Catches a file that ends properly but too early. For an empty band both numbers are
        // equal from the start.
        if (expected != end)
            return "--join: \"" + path + "\" ends before its last piece.";
    }
    if (!png.Finish() || !file.Commit())
        return failure.Or("The picture could not be written to " + target + ".");
    return {};
}
