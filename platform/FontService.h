// The font service: the stand-in for the platform's font mapper and font cache.
//
// It resolves a logical font to an installed TrueType face through fontconfig (whose
// metric-compatible aliases map Arial, Times New Roman and Courier New to the Liberation
// fonts, Calibri to Carlito and Cambria to Caladea; DejaVu is the last resort), realises
// it at a pixel size and caches the result under the logical font. It also lists the
// installed TrueType families and finds fall-back faces for characters a face lacks.
//
// A canvas holds a TLogFont and asks Realize for the realised font, whose metrics,
// extents, advances and shaping it then uses; the PDF writer asks the same realised
// font (or FaceFor) for the face whose data it embeds.
//
// Faces live as long as the service; realised fonts are shared and must not outlive
// it. The service is used from one thread at a time. A thread that works beside it (a
// document's pages translated while the next is drawn) borrows the service's companion:
// a service over the same fontconfig configuration with faces and realised fonts of its
// own, so that the two share no state but fontconfig's (which locks its own).
//
// fontconfig's configuration (some 3 ms of parsing its files at start-up) is loaded on a
// thread of its own from construction on, so that reading a document overlaps it; the
// first call that needs it waits for it, and so does a fork (a child never inherits a
// load half done).
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "platform/FontFace.h"
#include "platform/FontInstance.h"
#include "platform/LogFont.h"
#include "platform/TextCase.h"

typedef struct _FcConfig FcConfig;
typedef struct _FcFontSet FcFontSet;

namespace plat {

// Realised fonts kept in the cache; when it is full it starts again (fonts still held
// by callers stay valid).
inline constexpr size_t kMaxRealizedFonts = 512;

class TFontService {
 public:
  TFontService();
  ~TFontService();
  TFontService(const TFontService&) = delete;
  TFontService& operator=(const TFontService&) = delete;

  // The process-wide service.
  static TFontService& Default();

  // The companion lent out: empty when it is lent already. Given back when the loan
  // ends; it lives as long as this service, so what it realised stays valid.
  class TLoan {
   public:
    TLoan() = default;
    TLoan(TLoan&& other) noexcept;
    TLoan& operator=(TLoan&& other) noexcept;
    ~TLoan();
    TFontService* Get() const { return FCompanion; }
    explicit operator bool() const { return FCompanion != nullptr; }

   private:
    friend class TFontService;
    TLoan(TFontService& owner, TFontService& companion) : FOwner(&owner), FCompanion(&companion) {}
    TFontService* FOwner = nullptr;
    TFontService* FCompanion = nullptr;
  };
  // Borrowed and given back on the thread that uses this service; the companion is then
  // used by one other thread at a time.
  TLoan LendCompanion();

  // What a service has found so far: its font files, the faces families resolved to and
  // the fall-back faces of characters. A companion given them (Adopt) loads the same faces
  // from the same bytes instead of asking fontconfig and reading the files again.
  struct TFace {
    std::string Path;  // empty: none was found
    uint32_t Index = 0;
  };
  struct TFound {
    std::vector<std::pair<std::string, std::shared_ptr<const std::vector<uint8_t>>>> Files;
    std::vector<std::pair<std::string, TFace>> Families;
    std::vector<std::pair<uint64_t, TFace>> Fallbacks;
  };
  TFound Found() const;
  void Adopt(const TFound& found);

  // The realised font of a logical font (cached). Null only when no installed face at
  // all can be loaded.
  std::shared_ptr<const TFontInstance> Realize(const TLogFont& lf);
  // The face a logical font resolves to; null when nothing can be loaded.
  const TFontFace* FaceFor(const TLogFont& lf);
  // The face of a family (UTF-8) in a style; null when nothing can be loaded.
  const TFontFace* FaceForFamily(std::string_view family, int32_t weight, bool italic);
  // The family name (UTF-8) a face name resolves to, e.g. "Arial" -> "Liberation Sans".
  std::string ResolveFamily(std::u16string_view faceName);
  // True when a face name resolves to a symbol face (one whose glyphs sit at U+F000 + code),
  // so that text in a symbol font can keep the font's own codes.
  bool HasSymbolFace(std::u16string_view faceName);

  // A face of a font file; null with a message in `error` when it cannot be loaded.
  const TFontFace* LoadFace(const std::string& path, uint32_t index, std::string* error = nullptr);

  // An installed face that has `c`, close to the given style; null when none has it.
  const TFontFace* FallbackFace(char32_t c, bool bold, bool italic);

  // The families (UTF-8, as asked) for which no face at all could be found since the
  // last call, in the order first asked; the list starts empty again.
  std::vector<std::string> TakeMissingFamilies();

  // Installed TrueType families (UTF-8), sorted with a case-insensitive ASCII
  // comparison, without duplicates and without names beginning with "@".
  const std::vector<std::string>& InstalledTrueTypeFamilies();
  // Index of a family in that list (same comparison, binary search), or -1.
  int FindInstalledFamily(std::string_view name);

 private:
  struct TMatch {
    std::string File;
    uint32_t Index = 0;
  };
  // The first TrueType face of fontconfig's sorted match. A face of another family
  // (a substitute) must show Latin letters: a document's Latin text never lands in a
  // symbol or math face because an alias was missing.
  bool Match(const std::string& family, int32_t weight, bool italic, TMatch& out);
  FcFontSet* FallbackSet(bool bold, bool italic);
  // The configuration, once its load has finished (null when fontconfig has none).
  FcConfig* Config();
  static void FinishEveryLoad();
  // A companion of `owner`: its configuration, loaded already, is shared.
  struct TCompanionOf {};
  TFontService(TCompanionOf, TFontService& owner);

  std::mutex FConfigMutex;
  std::thread FConfigLoader;
  FcConfig* FConfig = nullptr;  // written by FConfigLoader, read after it is joined
  std::unordered_map<TLogFont, std::shared_ptr<const TFontInstance>, TLogFontHash> FRealized;
  std::map<std::string, std::shared_ptr<const std::vector<uint8_t>>> FFiles;
  std::map<std::string, std::unique_ptr<TFontFace>> FFaces;   // "path|index"
  std::map<std::string, const TFontFace*> FResolved;          // "family|weight|italic"
  std::unordered_map<uint64_t, const TFontFace*> FFallbacks;  // char | style bits
  FcFontSet* FFallbackSets[4] = {};
  bool FFamiliesListed = false;
  std::vector<std::string> FFamilies;
  int FLastFamilyIndex = -1;
  std::vector<std::string> FMissing;
  std::unique_ptr<TFontService> FCompanion;
  bool FCompanionLent = false;
};

}  // namespace plat
