#include "NKS_File.h"

#include "KT_FileView.h"
#include "KT_FilesystemSupport.h"
#include "KT_Log.h"

#include <boost/endian/conversion.hpp>
#include <boost/filesystem.hpp>
#include <libgig/RIFF.h>

#include <cstring>
#include <fstream>
#include <iterator>

using boost::endian::load_little_u32;
using boost::endian::store_little_u32;

namespace {

constexpr const char* kChunkNames[4] = { "NISI", "NICA", "PLID", "PCHK" };

// libgig's chunk ids are the four characters as they lie in the file, read as a native word.
uint32_t chunkId(const char* name)
{
    return load_little_u32(reinterpret_cast<const uint8_t*>(name));
}

void checkForm(RIFF::File* file)
{
    if (!file)
        throw NullPointerException("NULL pointer reference to RIFF::File object");
    if (file->GetListType() != chunkId("NIKS"))
        throw FormatException("Not a NKS file");
}

std::string missing(int chunk)
{
    return std::string("Broken NKS file (missing ") + kChunkNames[chunk] + " chunk)";
}

// A loaded chunk body; its bytes stay owned by the chunk.
struct Body {
    const uint8_t* bytes;
    size_t size;
};

Body loadBody(RIFF::File* file, int chunk)
{
    RIFF::Chunk* found = file->GetSubChunk(chunkId(kChunkNames[chunk]));
    if (!found)
        throw FormatException(missing(chunk));
    const size_t size = size_t(found->GetSize());
    if (size < 4)
        throw FormatException(std::string("Broken NKS file (") + kChunkNames[chunk]
                              + " chunk shorter than its version word)");
    const auto* bytes = static_cast<const uint8_t*>(found->LoadChunkData());
    if (!bytes)
        throw FormatException(std::string("Broken NKS file (") + kChunkNames[chunk] + " chunk cannot be read)");
    return { bytes, size };
}

// Resizes the chunk's body to the version word and payload and fills it.
void storeBody(RIFF::File* file, int chunk, uint32_t version, const void* payload, size_t length)
{
    RIFF::Chunk* found = file->GetSubChunk(chunkId(kChunkNames[chunk]));
    if (!found)
        throw FormatException(missing(chunk));
    found->Resize(length + 4);
    // A buffer loaded before the resize has the old size; load it anew at the new one.
    found->ReleaseChunkData();
    auto* body = static_cast<uint8_t*>(found->LoadChunkData());
    store_little_u32(body, version);
    if (length > 0)
        std::memcpy(body + 4, payload, length);
}

} // namespace

void NKS_RiffDeleter::operator()(RIFF::File* file) const
{
    delete file;
}

NKS_File::NKS_File(RIFF::File* file, NKS_Data* nksData)
    : riffFile(file)
    , data(nksData)
{
    if (!nksData)
        throw NullPointerException("NULL pointer reference to NKS_Data object");
    checkForm(file);
}

NKS_File::~NKS_File() = default;

NKS_RiffFile NKS_File::createRiff()
{
    return NKS_RiffFile(new RIFF::File(chunkId("NIKS")));
}

void NKS_File::checkLayout(const uint8_t* bytes, size_t size)
{
    if (!bytes || size < 12 || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "NIKS", 4) != 0)
        throw FormatException("Not a NKS file");
    // The RIFF library walks as far as the RIFF size says, reading whatever lies there as chunk headers: a
    // size beyond the file, or a tail too short for a header, never reaches it.
    const uint64_t declared = uint64_t(load_little_u32(bytes + 4)) + 8;
    if (declared > size)
        throw FormatException("Broken NKS file (RIFF size runs past the end)");
    const size_t end = size_t(declared);
    size_t at = 12;
    while (at + 8 <= end) {
        const uint64_t length = load_little_u32(bytes + at + 4);
        if (length > end - at - 8)
            throw FormatException("Broken NKS file (chunk runs past the end)");
        at += 8 + size_t(length) + (length & 1);
    }
    if (at < end)
        throw FormatException("Broken NKS file (chunk runs past the end)");
}

NKS_RiffFile NKS_File::openRiff(const std::string& path)
{
    {
        const KT_FileView::FileMap view(path);
        checkLayout(view.begin(), size_t(view.size()));
    }
    try {
        NKS_RiffFile file(new RIFF::File(path));
        checkForm(file.get());
        return file;
    } catch (const RIFF::Exception& e) {
        throw FormatException("Broken NKS file (" + e.Message + ")");
    }
}

void NKS_File::createMissingChunks(RIFF::File* file)
{
    checkForm(file);
    try {
        for (const char* name : kChunkNames)
            if (!file->GetSubChunk(chunkId(name)))
                file->AddSubChunk(chunkId(name), 1);
    } catch (const RIFF::Exception& e) {
        throw KT_Exception("Cannot add NKS chunks: " + e.Message);
    }
}

void NKS_File::read()
{
    NKS_Data fresh(*data);
    uint32_t versions[4];
    try {
        MsgPackChunk* chunks[3] = { &fresh.soundInfo, &fresh.controllerAssignments, &fresh.pluginInfo };
        for (int i = 0; i < 3; ++i) {
            const Body body = loadBody(riffFile, i);
            versions[i] = load_little_u32(body.bytes);
            chunks[i]->unpack(body.bytes, 4, body.size - 4);
        }
        const Body state = loadBody(riffFile, 3);
        versions[3] = load_little_u32(state.bytes);
        fresh.setPluginState(state.bytes + 4, state.size - 4);
    } catch (const RIFF::Exception& e) {
        throw FormatException("Broken NKS file (" + e.Message + ")");
    }
    *data = std::move(fresh);
    std::copy(std::begin(versions), std::end(versions), chunkVersions);
}

void NKS_File::write(const std::string& path)
{
    try {
        MsgPackChunk* chunks[3] = { &data->soundInfo, &data->controllerAssignments, &data->pluginInfo };
        for (int i = 0; i < 3; ++i) {
            if (!riffFile->GetSubChunk(chunkId(kChunkNames[i])))
                throw FormatException(missing(i));
            std::stringstream stream;
            chunks[i]->pack(stream);
            const std::string packed = stream.str();
            storeBody(riffFile, i, chunkVersions[i], packed.data(), packed.size());
        }
        storeBody(riffFile, 3, chunkVersions[3], data->pluginState.get(), size_t(data->pluginStateLength));

        // The RIFF library writes a whole file; it goes to a scratch file first, and the target is replaced
        // with its bytes only once they are complete, so a failed save leaves the old file.
        namespace fs = boost::filesystem;
        const fs::path scratch = fs::temp_directory_path() / fs::unique_path("kt-nks-%%%%-%%%%-%%%%.tmp");
        riffFile->Save(scratch.string());
        std::string bytes;
        {
            std::ifstream in(scratch.string(), std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        boost::system::error_code ignored;
        fs::remove(scratch, ignored);
        if (bytes.size() < 12)
            throw KT_Exception("Saving NKS file failed: the RIFF file could not be written");
        std::string error;
        if (KT_FilesystemSupport::replaceFile(path, bytes, error) != KT_FilesystemSupport::ReplaceResult::replaced)
            throw KT_Exception("Saving NKS file failed: " + error);
    } catch (const RIFF::Exception& e) {
        throw KT_Exception("Saving NKS file failed: " + e.Message);
    }
}
