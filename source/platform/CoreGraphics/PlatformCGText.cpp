// Fonts and text lines: FreeType faces from font files, HarfBuzz shaping, fontconfig lookup.
#include "PlatformCG.h"
#include "PlatformCGFont.h"

#include <fontconfig/fontconfig.h>
#include <hb-ft.h>
#include <hb.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define KT_LEAK_CHECKER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KT_LEAK_CHECKER 1
#endif
#endif
#ifdef KT_LEAK_CHECKER
#include <sanitizer/lsan_interface.h>
#endif

namespace cg {

namespace {
const cairo_user_data_key_t kFaceKey {};

FT_Library freeTypeLibrary()
{
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0)
            lib = nullptr;
        return lib;
    }();
    return library;
}

// Faces shared by the process under a key (a file's path, a family name): a few fonts per skin, so the
// bound is never reached by real skins, and a run of distinct files cannot grow it without end.
class SharedFaces {
public:
    template <class Load> FontRef get(const std::string& key, Load load)
    {
        std::lock_guard<std::mutex> guard(mMutex);
        for (auto& entry : mFaces)
            if (entry.first == key)
                return entry.second;
        FontRef face = load();
        if (face && mFaces.size() < kMaxFaces)
            mFaces.emplace_back(key, face);
        return face;
    }

private:
    static constexpr size_t kMaxFaces = 64;
    std::mutex mMutex;
    std::vector<std::pair<std::string, FontRef>> mFaces;
};
} // namespace

Font::~Font()
{
    if (!mImpl)
        return;
    if (mImpl->hbFont)
        hb_font_destroy(mImpl->hbFont);
    // The cairo face owns the FreeType face: cairo may keep it in its caches past this point.
    if (mImpl->cairoFace)
        cairo_font_face_destroy(mImpl->cairoFace);
    else if (mImpl->ftFace)
        FT_Done_Face(mImpl->ftFace);
}

std::shared_ptr<Font> Font::createFromFile(const std::string& path)
{
    static SharedFaces faces;
    return path.empty() ? nullptr : faces.get(path, [&] { return load(path); });
}

std::shared_ptr<Font> Font::load(const std::string& path)
{
    FT_Library library = freeTypeLibrary();
    if (!library || path.empty())
        return nullptr;
    std::shared_ptr<Font> font(new Font());
    font->mPath = path;
    font->mImpl = std::make_unique<Impl>();
    Impl& impl = *font->mImpl;
    if (FT_New_Face(library, path.c_str(), 0, &impl.ftFace) != 0) {
        impl.ftFace = nullptr;
        return nullptr;
    }
    impl.cairoFace = cairo_ft_font_face_create_for_ft_face(impl.ftFace, 0);
    if (cairo_font_face_set_user_data(impl.cairoFace, &kFaceKey, impl.ftFace,
            [](void* face) { FT_Done_Face(static_cast<FT_Face>(face)); })
        != CAIRO_STATUS_SUCCESS) {
        cairo_font_face_destroy(impl.cairoFace);
        impl.cairoFace = nullptr;
        return nullptr; // the face is freed by the destructor
    }
    // Shaping reads the font's tables at their own units; positions are scaled per line.
    hb_face_t* hbFace = hb_ft_face_create_referenced(impl.ftFace);
    impl.hbFont = hb_font_create(hbFace);
    hb_face_destroy(hbFace);
    impl.unitsPerEm = impl.ftFace->units_per_EM ? impl.ftFace->units_per_EM : 1000;
    hb_font_set_scale(impl.hbFont, impl.unitsPerEm, impl.unitsPerEm);
    return font;
}

std::string findFontFile(const std::string& family)
{
    static std::mutex mutex; // fontconfig's default configuration is process-wide
    std::lock_guard<std::mutex> guard(mutex);
    // fontconfig belongs to the process, and the host's toolkit uses it too: it is started here if need be and
    // never ended by the plug-in (an FcFini of ours would tear it down under the host at exit).
    static const bool initialised = [] {
#ifdef KT_LEAK_CHECKER
        // What fontconfig loads here (its configuration, font caches and the patterns they hold) it keeps for
        // the process, and it holds some of it by offsets the leak checker cannot follow: not ours to report.
        // The patterns and font sets made after this are checked as any memory of ours.
        __lsan::ScopedDisabler fontconfigsOwn;
#endif
        return FcInit() != 0;
    }();
    if (!initialised)
        return {};
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    std::string path;
    FcChar8* file = nullptr;
    if (match && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch)
        path = reinterpret_cast<const char*>(file);
    if (match)
        FcPatternDestroy(match);
    FcPatternDestroy(pattern);
    return path;
}

std::shared_ptr<TextFont> TextFont::create(FontRef face, double size)
{
    if (!face)
        return nullptr;
    if (!(size > 0))
        size = 12; // the platform's default size
    return std::shared_ptr<TextFont>(new TextFont(std::move(face), size));
}

std::shared_ptr<TextFont> TextFont::createWithName(const std::string& family, double size)
{
    // One face per family for the process: fallback text must not ask fontconfig on every call.
    static SharedFaces faces;
    return create(faces.get(family, [&] { return Font::createFromFile(findFontFile(family)); }), size);
}

std::shared_ptr<TextLine> TextLine::create(const std::string& text, TextFontRef font, const double rgba[4])
{
    if (text.empty() || !font)
        return nullptr;
    std::shared_ptr<TextLine> line(new TextLine());
    line->mText = text;
    line->mFont = font;
    for (int i = 0; i < 4; ++i)
        line->mColour[i] = rgba[i];
    Font::Impl& face = font->face()->impl();
    hb_buffer_t* buffer = hb_buffer_create();
    hb_buffer_add_utf8(buffer, text.c_str(), int(text.size()), 0, int(text.size()));
    hb_buffer_guess_segment_properties(buffer);
    hb_shape(face.hbFont, buffer, nullptr, 0);
    unsigned count = 0;
    const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buffer, &count);
    const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buffer, &count);
    const double unit = font->size() / face.unitsPerEm;
    double penX = 0, penY = 0;
    line->mGlyphs.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
        line->mGlyphs.push_back({ info[i].codepoint, penX + pos[i].x_offset * unit, penY + pos[i].y_offset * unit });
        penX += pos[i].x_advance * unit;
        penY += pos[i].y_advance * unit;
    }
    hb_buffer_destroy(buffer);
    line->mWidth = penX;
    hb_font_extents_t extents {};
    hb_font_get_h_extents(face.hbFont, &extents);
    line->mAscent = extents.ascender * unit;
    line->mDescent = -extents.descender * unit;
    return line;
}

double TextLine::typographicBounds(double* ascent, double* descent) const
{
    if (ascent)
        *ascent = mAscent;
    if (descent)
        *descent = mDescent;
    return mWidth;
}

} // namespace cg
