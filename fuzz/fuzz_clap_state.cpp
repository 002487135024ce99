// The CLAP wrapper's state load: the host's stream hands the blob over in pieces.
#include "FuzzClapHost.h"
#include "FuzzSupport.h"

#include "ClapExtensions.h"
#include "ClapFactories.h"
#include "KT_CLAP_Entry.h"

#include <algorithm>
#include <cstring>

namespace {

// Built on the first call and kept for the process, so each input loads over the state the
// previous one left.
const clap_plugin_t* plugin()
{
    static const clap_plugin_t* const made = [] {
        kt_fuzz::home();
        // CLAP requires the entry's init before get_factory, and the plugin's own init before
        // get_extension.
        KT_CLAP::entryTable().init("/plugins/Brindlesky.clap");
        auto* factory
            = static_cast<const clap_plugin_factory_t*>(KT_CLAP::entryTable().get_factory(CLAP_PLUGIN_FACTORY_ID));
        const clap_plugin_t* p = factory->create_plugin(factory, kt_fuzz::clapHost(), "com.y-zo.Brindlesky");
        p->init(p);
        return p;
    }();
    return made;
}

// Cursor over the blob, which it doesn't own; position never passes size.
struct Reader {
    const uint8_t* data;
    size_t size;
    size_t position = 0;
    size_t piece;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const clap_plugin_t* p = plugin();
    auto* state = static_cast<const clap_plugin_state_t*>(p->get_extension(p, CLAP_EXT_STATE));
    if (!state)
        return 0;
    // The first byte sets the size of the pieces the stream reads in (hosts differ).
    const std::vector<uint8_t> blob = kt_fuzz::bytes(data, size);
    // Adding 1 keeps a piece from being empty: byte 0 gives 1, byte 2 gives 129, byte 255 gives
    // 16321.
    Reader reader { blob.data(), blob.size(), 0, size > 0 ? size_t(data[0]) * 64 + 1 : 1 };
    clap_istream_t stream {};
    stream.ctx = &reader;
    stream.read = [](const clap_istream_t* s, void* buffer, uint64_t want) -> int64_t {
        auto* r = static_cast<Reader*>(s->ctx);
        // With 100 bytes, pieces of 65 and a large want, reads return 65, 35, then 0, CLAP's end
        // of stream.
        const size_t n = std::min({ size_t(want), r->piece, r->size - r->position });
        if (n > 0)
            std::memcpy(buffer, r->data + r->position, n);
        r->position += n;
        return int64_t(n);
    };
    // The result is ignored, since refusing a damaged blob is acceptable.
    state->load(p, &stream);
    return 0;
}
