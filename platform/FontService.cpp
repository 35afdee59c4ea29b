/*
 * Resolves logical fonts to TrueType faces through fontconfig and caches each step: file bytes by
 * path (FFiles), loaded faces by "path|index" (FFaces), family-and-style lookups (FResolved),
 * realised fonts by logical font (FRealized) and per-character fall-backs (FFallbacks). Realize
 * goes through FaceFor and FaceForFamily, which asks Match for fontconfig's sorted candidates and
 * LoadFace for the face. The constructor starts the configuration load on a thread, and Config
 * joins it before any fontconfig call; FinishEveryLoad does the same before a fork. Found and
 * Adopt copy one service's findings into its companion, so the companion skips fontconfig and file
 * reads.
 */
#include "platform/FontService.h"

#include <fontconfig/fontconfig.h>
#include <pthread.h>

#include <algorithm>
#include <set>
#include <system_error>
#include <utility>

#include "platform/CodePages.h"

namespace plat {
namespace {

// Significant characters of a face name (the platform's LF_FACESIZE - 1).
constexpr size_t kMaxFaceNameChars = 31;

// Only patterns whose font format fontconfig reports as exactly "TrueType" pass; a missing format
// counts as not TrueType.
bool IsTrueTypePattern(FcPattern* p) {
  FcChar8* format = nullptr;
  if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) != FcResultMatch || !format) return false;
  return std::string_view(reinterpret_cast<const char*>(format)) == "TrueType";
}

// fontconfig's weight scale from a logical-font weight (0 = normal).
int FcWeightOf(int32_t weight) {
  // Zero or negative weights mean normal, and the rest is clamped to 1...1000 before conversion,
  // so 1200 maps like 1000.
  if (weight <= 0) weight = FW_NORMAL;
  return FcWeightFromOpenType(std::clamp(weight, 1, 1000));
}

// Returns a new pattern that the caller owns and must destroy. It asks for the family, the weight
// on fontconfig's scale, an upright or italic slant, and scalable faces only.
FcPattern* StylePattern(const std::string& family, int32_t weight, bool italic) {
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcPatternAddInteger(p, FC_WEIGHT, FcWeightOf(weight));
  FcPatternAddInteger(p, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
  FcPatternAddBool(p, FC_SCALABLE, FcTrue);
  return p;
}

// The face has the basic Latin letters.
bool ShowsLatin(FcPattern* p) {
  // A face with no character set, or one lacking any of the ten sample letters, does not count as
  // Latin.
  FcCharSet* cs = nullptr;
  if (FcPatternGetCharSet(p, FC_CHARSET, 0, &cs) != FcResultMatch || !cs) return false;
  for (FcChar32 c : {U'a', U'e', U'n', U's', U'z', U'A', U'E', U'N', U'S', U'Z'})
    if (!FcCharSetHasChar(cs, c)) return false;
  return true;
}

// The face belongs to the family asked for (any of its family names, ASCII case
// folded).
bool IsFamily(FcPattern* p, const std::string& family);

}  // namespace

namespace {
// Tries each family name the pattern holds, by index k, until fontconfig has no more; null names
// are skipped.
bool IsFamily(FcPattern* p, const std::string& family) {
  FcChar8* name = nullptr;
  for (int k = 0; FcPatternGetString(p, FC_FAMILY, k, &name) == FcResultMatch; ++k)
    if (name && CompareTextAscii(reinterpret_cast<const char*>(name), family) == 0) return true;
  return false;
}
}  // namespace

namespace {
// The services whose configuration may still be loading, for the fork handler.
std::mutex gLoadingMutex;
// A function-local static, so the set exists before any service registers itself; it is guarded by
// gLoadingMutex.
std::set<TFontService*>& LoadingServices() {
  static std::set<TFontService*> services;
  return services;
}
}  // namespace

// The fork handler is registered once per process. gLoadingMutex is held while the loader starts
// and the service registers, so FinishEveryLoad never sees a service whose thread is half set up.
TFontService::TFontService() {
  static std::once_flag forkHandler;
  std::call_once(forkHandler, [] { pthread_atfork(&TFontService::FinishEveryLoad, nullptr, nullptr); });
  std::lock_guard lock(gLoadingMutex);
  try {
    FConfigLoader = std::thread([this] { FConfig = FcInitLoadConfigAndFonts(); });
    LoadingServices().insert(this);
  } catch (const std::system_error&) {
    // When no thread can be started, the service is never registered, because there is no load to
    // wait for.
    FConfig = FcInitLoadConfigAndFonts();  // no thread to be had: loaded here
  }
}

// owner.Config() waits for the owner's load. The reference taken here is the one this companion's
// destructor releases, and its own loader is never started, so its Config returns at once.
TFontService::TFontService(TCompanionOf, TFontService& owner) {
  FConfig = owner.Config();
  if (FConfig) FcConfigReference(FConfig);
}

// The companion goes first and drops its configuration reference. Config() joins a loader that is
// still running, so FConfig is no longer being written and the std::thread is not joinable when it
// is destroyed.
TFontService::~TFontService() {
  FCompanion.reset();
  Config();
  {
    std::lock_guard lock(gLoadingMutex);
    LoadingServices().erase(this);
  }
  for (FcFontSet*& s : FFallbackSets)
    if (s) FcFontSetDestroy(s);
  if (FConfig) FcConfigDestroy(FConfig);
}

// Joining under FConfigMutex lets the owning thread and the fork handler call this together: the
// first caller joins, and the second finds the thread no longer joinable.
FcConfig* TFontService::Config() {
  std::lock_guard lock(FConfigMutex);
  if (FConfigLoader.joinable()) FConfigLoader.join();
  return FConfig;
}

// Runs as the fork prepare handler. It joins the load of every registered service while holding
// gLoadingMutex, so no service is added or removed meanwhile.
void TFontService::FinishEveryLoad() {
  std::lock_guard lock(gLoadingMutex);
  for (TFontService* service : LoadingServices()) service->Config();
}

// Only one loan is out at a time, and a second request gets an empty loan. The companion is made
// on first use and kept until this service dies.
TFontService::TLoan TFontService::LendCompanion() {
  if (FCompanionLent) return {};
  if (!FCompanion) FCompanion.reset(new TFontService(TCompanionOf{}, *this));
  FCompanionLent = true;
  return TLoan(*this, *FCompanion);
}

// A null face (a lookup that found nothing) becomes a TFace with an empty path, so the companion
// caches the same miss.
TFontService::TFound TFontService::Found() const {
  TFound found;
  for (const auto& [path, data] : FFiles) found.Files.emplace_back(path, data);
  auto faceOf = [](const TFontFace* face) { return face ? TFace{face->Path(), face->FaceIndex()} : TFace{}; };
  for (const auto& [key, face] : FResolved) found.Families.emplace_back(key, faceOf(face));
  for (const auto& [key, face] : FFallbacks) found.Fallbacks.emplace_back(key, faceOf(face));
  return found;
}

// emplace leaves entries the companion already has untouched. Cached misses are copied as null,
// and a face that fails to load is left out so that a later lookup tries again.
void TFontService::Adopt(const TFound& found) {
  for (const auto& [path, data] : found.Files) FFiles.emplace(path, data);
  // A face that does not load here (it did there) is looked up again when asked for.
  auto load = [this](const TFace& f) { return f.Path.empty() ? nullptr : LoadFace(f.Path, f.Index); };
  for (const auto& [key, f] : found.Families)
    if (const TFontFace* face = load(f); face || f.Path.empty()) FResolved.emplace(key, face);
  for (const auto& [key, f] : found.Fallbacks)
    if (const TFontFace* face = load(f); face || f.Path.empty()) FFallbacks.emplace(key, face);
}

// The moved-from loan is emptied, so only this one gives the companion back.
TFontService::TLoan::TLoan(TLoan&& other) noexcept : FOwner(other.FOwner), FCompanion(other.FCompanion) {
  other.FOwner = nullptr;
  other.FCompanion = nullptr;
}

// A loan this object already holds is given back before it takes over the other's.
TFontService::TLoan& TFontService::TLoan::operator=(TLoan&& other) noexcept {
  if (this != &other) {
    if (FOwner) FOwner->FCompanionLent = false;
    FOwner = std::exchange(other.FOwner, nullptr);
    FCompanion = std::exchange(other.FCompanion, nullptr);
  }
  return *this;
}

TFontService::TLoan::~TLoan() {
  if (FOwner) FOwner->FCompanionLent = false;
}

// Constructed on first use, which is when its configuration load starts.
TFontService& TFontService::Default() {
  static TFontService service;
  return service;
}

// Resolves through FaceFor with a default logical font apart from the name; a name that resolves
// to nothing gives an empty string.
std::string TFontService::ResolveFamily(std::u16string_view faceName) {
  TLogFont lf;
  lf.lfFaceName = std::u16string(faceName);
  const TFontFace* face = FaceFor(lf);
  return face ? face->FamilyName() : std::string();
}

bool TFontService::HasSymbolFace(std::u16string_view faceName) {
  TLogFont lf;
  lf.lfFaceName = faceName;
  lf.lfCharSet = SYMBOL_CHARSET;
  const TFontFace* face = FaceFor(lf);
  return face && face->IsSymbol();
}

// fontconfig applies its substitutions and defaults, then FcFontSort returns every face ordered by
// closeness, untrimmed. The first candidate that is TrueType, has a file, is not a named instance,
// and belongs to the family or shows Latin letters wins.
bool TFontService::Match(const std::string& family, int32_t weight, bool italic, TMatch& out) {
  FcConfig* config = Config();
  if (!config) return false;
  FcPattern* p = StylePattern(family, weight, italic);
  FcConfigSubstitute(config, p, FcMatchPattern);
  FcDefaultSubstitute(p);
  FcResult result;
  FcFontSet* set = FcFontSort(config, p, FcFalse, nullptr, &result);
  FcPatternDestroy(p);
  bool found = false;
  for (int i = 0; set && i < set->nfont && !found; ++i) {
    FcPattern* f = set->fonts[i];
    FcChar8* file = nullptr;
    int index = 0;
    if (!IsTrueTypePattern(f) || FcPatternGetString(f, FC_FILE, 0, &file) != FcResultMatch || !file) continue;
    FcPatternGetInteger(f, FC_INDEX, 0, &index);
    // The upper 16 bits of a fontconfig index number a variable font's named instance, so only the
    // plain face is taken.
    if (index < 0 || (index >> 16) != 0) continue;  // named instances of variable fonts
    if (!IsFamily(f, family) && !ShowsLatin(f)) continue;
    out.File = reinterpret_cast<const char*>(file);
    out.Index = static_cast<uint32_t>(index);
    found = true;
  }
  if (set) FcFontSetDestroy(set);
  return found;
}

// File bytes are read once per path and shared by every face index of that file. A failed read
// removes the empty map entry so that a later call retries. A face that fails to parse is not
// cached.
const TFontFace* TFontService::LoadFace(const std::string& path, uint32_t index, std::string* error) {
  std::string key = path + "|" + std::to_string(index);
  auto it = FFaces.find(key);
  if (it != FFaces.end()) return it->second.get();
  auto& data = FFiles[path];
  if (!data) data = TFontFace::ReadFontFile(path, error);
  if (!data) {
    FFiles.erase(path);
    return nullptr;
  }
  std::string why;
  auto face = TFontFace::Load(data, index, &why, path);
  if (!face) {
    if (error) *error = path + ": " + why;
    return nullptr;
  }
  const TFontFace* result = face.get();
  FFaces.emplace(std::move(key), std::move(face));
  return result;
}

// The key folds case and keeps only bold (weight 600 or more) and italic: "Arial" at 700 italic
// gives "arial|bi", at 400 upright "arial|r". A miss tries the last-resort family. Null results
// are cached too, and a family resolving to nothing is added to FMissing unless already listed.
const TFontFace* TFontService::FaceForFamily(std::string_view family, int32_t weight, bool italic) {
  std::string name(family);
  if (!name.empty() && name[0] == '@') name.erase(0, 1);  // vertical variants use the same face
  bool bold = weight >= 600;
  std::string key;
  for (char c : name) key.push_back(AsciiLower(c));
  key += bold ? "|b" : "|r";
  key += italic ? "i" : "";
  auto it = FResolved.find(key);
  const TFontFace* face = nullptr;
  if (it != FResolved.end()) {
    face = it->second;
  } else {
    TMatch m;
    if (Match(name, weight, italic, m)) face = LoadFace(m.File, m.Index);
    if (!face && Match("DejaVu Sans", weight, italic, m)) face = LoadFace(m.File, m.Index);
    FResolved.emplace(std::move(key), face);
  }
  if (!face && std::find(FMissing.begin(), FMissing.end(), name) == FMissing.end()) FMissing.push_back(name);
  return face;
}

// Only the first 31 UTF-16 units of the name count. An empty name, or just "@", chooses by
// lfPitchAndFamily (low two bits pitch, high four family): fixed pitch or FF_MODERN gives the
// monospaced default, FF_ROMAN the serif one, anything else the sans one.
const TFontFace* TFontService::FaceFor(const TLogFont& lf) {
  std::u16string_view name(lf.lfFaceName);
  if (name.size() > kMaxFaceNameChars) name = name.substr(0, kMaxFaceNameChars);
  std::string family = Utf16ToUtf8(name);
  if (family.empty() || family == "@") {
    // The platform's choice for a nameless font: by pitch and family.
    uint8_t pitch = lf.lfPitchAndFamily & 0x03, fam = lf.lfPitchAndFamily & 0xF0;
    if (pitch == FIXED_PITCH || fam == FF_MODERN)
      family = "Courier New";
    else if (fam == FF_ROMAN)
      family = "Times New Roman";
    else
      family = "Arial";
  }
  return FaceForFamily(family, lf.lfWeight, lf.lfItalic != 0);
}

// The swap hands the list over and leaves FMissing empty in one step.
std::vector<std::string> TFontService::TakeMissingFamilies() {
  std::vector<std::string> missing;
  missing.swap(FMissing);
  return missing;
}

// When the cache reaches kMaxRealizedFonts it is emptied rather than trimmed; instances that
// callers still hold stay alive through their shared pointers. A null face is not cached.
std::shared_ptr<const TFontInstance> TFontService::Realize(const TLogFont& lf) {
  auto it = FRealized.find(lf);
  if (it != FRealized.end()) return it->second;
  const TFontFace* face = FaceFor(lf);
  if (!face) return nullptr;
  if (FRealized.size() >= kMaxRealizedFonts) FRealized.clear();
  auto inst = std::make_shared<const TFontInstance>(*this, *face, lf);
  FRealized.emplace(lf, inst);
  return inst;
}

// Bit 0 of the slot index is bold and bit 1 is italic, so bold italic uses slot 3. The
// configuration is asked for only while the slot is empty, so a sort that returns null is retried
// on the next call.
FcFontSet* TFontService::FallbackSet(bool bold, bool italic) {
  FcFontSet*& set = FFallbackSets[(bold ? 1 : 0) | (italic ? 2 : 0)];
  FcConfig* config = set ? nullptr : Config();
  if (config) {
    // Every installed face, the last-resort family first, then by closeness of style.
    FcPattern* p = StylePattern("DejaVu Sans", bold ? FW_BOLD : FW_NORMAL, italic);
    FcConfigSubstitute(config, p, FcMatchPattern);
    FcDefaultSubstitute(p);
    FcResult result;
    set = FcFontSort(config, p, FcFalse, nullptr, &result);
    FcPatternDestroy(p);
  }
  return set;
}

const TFontFace* TFontService::FallbackFace(char32_t c, bool bold, bool italic) {
  // The code point fills the low 32 bits, with bold at bit 32 and italic at bit 33; bold U+00E9
  // gives 0x1000000E9. Hits and misses alike are cached.
  uint64_t key = static_cast<uint64_t>(c) | (bold ? 1ull << 32 : 0) | (italic ? 1ull << 33 : 0);
  auto it = FFallbacks.find(key);
  if (it != FFallbacks.end()) return it->second;
  const TFontFace* found = nullptr;
  // Controls and surrogates never come from a fall-back face.
  if (c >= 0x20 && !(c >= 0xD800 && c <= 0xDFFF) && c <= 0x10FFFF) {
    FcFontSet* set = FallbackSet(bold, italic);
    for (int i = 0; set && i < set->nfont && !found; ++i) {
      FcPattern* f = set->fonts[i];
      FcCharSet* cs = nullptr;
      FcChar8* file = nullptr;
      int index = 0;
      if (!IsTrueTypePattern(f) || FcPatternGetCharSet(f, FC_CHARSET, 0, &cs) != FcResultMatch ||
          !FcCharSetHasChar(cs, c) || FcPatternGetString(f, FC_FILE, 0, &file) != FcResultMatch || !file)
        continue;
      FcPatternGetInteger(f, FC_INDEX, 0, &index);
      if (index < 0 || (index >> 16) != 0) continue;
      const TFontFace* face = LoadFace(reinterpret_cast<const char*>(file), static_cast<uint32_t>(index));
      // The face's own glyph lookup must agree with fontconfig's character set. Glyph 0 means the
      // face has no glyph for the character, so the search goes on.
      if (face && face->GlyphIndex(c) != 0) found = face;
    }
  }
  FFallbacks.emplace(key, found);
  return found;
}

// The list is built once. The flag is set first, so a missing configuration leaves the list empty
// for good.
const std::vector<std::string>& TFontService::InstalledTrueTypeFamilies() {
  if (FFamiliesListed) return FFamilies;
  FFamiliesListed = true;
  FcConfig* config = Config();
  if (!config) return FFamilies;
  FcPattern* p = FcPatternCreate();
  FcPatternAddString(p, FC_FONTFORMAT, reinterpret_cast<const FcChar8*>("TrueType"));
  FcObjectSet* os = FcObjectSetBuild(FC_FAMILY, nullptr);
  FcFontSet* set = FcFontList(config, p, os);
  for (int i = 0; set && i < set->nfont; ++i) {
    FcChar8* fam = nullptr;
    for (int k = 0; FcPatternGetString(set->fonts[i], FC_FAMILY, k, &fam) == FcResultMatch; ++k)
      if (fam && fam[0] != '@' && fam[0] != 0) FFamilies.emplace_back(reinterpret_cast<const char*>(fam));
  }
  if (set) FcFontSetDestroy(set);
  FcObjectSetDestroy(os);
  FcPatternDestroy(p);
  // The stable sort keeps fontconfig's order among names that differ only in case, so unique keeps
  // the first of those spellings.
  std::stable_sort(FFamilies.begin(), FFamilies.end(),
                   [](const std::string& a, const std::string& b) { return CompareTextAscii(a, b) < 0; });
  FFamilies.erase(std::unique(FFamilies.begin(), FFamilies.end(),
                              [](const std::string& a, const std::string& b) { return CompareTextAscii(a, b) == 0; }),
                  FFamilies.end());
  return FFamilies;
}

// The last index found is checked first. Otherwise a binary search with the sort's own comparison
// runs, and a hit becomes the new cached index.
int TFontService::FindInstalledFamily(std::string_view name) {
  const auto& list = InstalledTrueTypeFamilies();
  if (FLastFamilyIndex >= 0 && FLastFamilyIndex < static_cast<int>(list.size()) &&
      CompareTextAscii(list[FLastFamilyIndex], name) == 0)
    return FLastFamilyIndex;
  auto it = std::lower_bound(list.begin(), list.end(), name,
                             [](const std::string& a, std::string_view b) { return CompareTextAscii(a, b) < 0; });
  if (it == list.end() || CompareTextAscii(*it, name) != 0) return -1;
  FLastFamilyIndex = static_cast<int>(it - list.begin());
  return FLastFamilyIndex;
}

}  // namespace plat
