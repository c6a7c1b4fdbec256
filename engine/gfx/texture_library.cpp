/*
 * Keeps pictures under names and makes each from its generator when it is first asked for, or
 * ahead of time on other threads. Registering a name stores a generator or a finished image and
 * stamps the entry with a fresh version. Background jobs never touch the entries: each fills a
 * record of its own, and the calling thread later moves the picture across if the entry's version
 * still matches. The name helpers at the end build the same strings the constructor registers.
 */
#include "engine/gfx/texture_library.h"

#include "engine/gfx/background_jobs.h"

#include <atomic>

namespace bp {

TextureLibrary& TextureLibrary::instance() {
    static TextureLibrary lib;
    return lib;
}

TextureLibrary::TextureLibrary() {
    addGenerator("white", [] { return Image(4, 4, glm::vec4(1.f)); });
    addGenerator("pitch", makePitchTexture);
    // Has to follow the generator of the same name: registering one drops any flat form, and
    // setting a form on a name not yet registered does nothing.
    setFlatForm("pitch", makePitchFlatForm());
    addGenerator("ball", makeBallTexture);
    addGenerator("net", makeNetTexture);
    setFlatForm("net", makeNetFlatForm());
    addGenerator("crowd", [] { return makeCrowdTexture(-1); });
    addGenerator("crowdBlue", [] { return makeCrowdTexture(0); });
    addGenerator("crowdRed", [] { return makeCrowdTexture(1); });
    addGenerator("shadow", makeShadowTexture);
    for (int i = 0; i < kKitCount; ++i) addGenerator(kitTextureName(i), [i] { return makeKitTexture(i); });
    addGenerator(kRedDefaultKit, [] { return makeKitTexture(-1); });
    for (OutfitItem item : {OutfitItem::Hair, OutfitItem::HairOutline, OutfitItem::Shirt, OutfitItem::ShirtOutline,
                            OutfitItem::Shoes})
        for (int i = 0; i < outfitCount(item); ++i)
            addGenerator(outfitName(item, i), [item, i] { return makeOutfitTexture(item, i); });
}

void TextureLibrary::add(std::string name, Image image) {
    Entry& e = entries_[std::move(name)];
    // With no generator left, the background pass skips this entry and its picture is never
    // remade.
    e.make = nullptr;
    e.image = std::make_unique<Image>(std::move(image));
    e.version = nextVersion_++;
    e.flat.reset();
}

void TextureLibrary::addGenerator(std::string name, std::function<Image()> make) {
    Entry& e = entries_[std::move(name)];
    e.make = std::move(make);
    e.image.reset();
    e.version = nextVersion_++;
    e.flat.reset();
}

const FlatForm* TextureLibrary::flatForm(std::string_view name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : it->second.flat.get();
}

void TextureLibrary::setFlatForm(std::string_view name, FlatForm form) {
    auto it = entries_.find(name);
    if (it != entries_.end()) it->second.flat = std::make_shared<const FlatForm>(std::move(form));
}

bool TextureLibrary::has(std::string_view name) const { return entries_.find(name) != entries_.end(); }

namespace {
// Atomic because background jobs raise it from their own threads while find() raises it from the
// caller's.
std::atomic<size_t> g_texturesMade{0};
}

size_t TextureLibrary::madeCount() { return g_texturesMade; }

void TextureLibrary::prepareInBackground() {
    if (batch_) return;
    std::vector<std::function<void()>> jobs;
    for (auto& [name, e] : entries_) {
        if (e.image || !e.make) continue;
        auto p = std::make_unique<Prepared>();
        p->name = name;
        // The version and a copy of the generator are taken now, so replacing the name while the
        // job runs cannot disturb it; the mismatch is noticed at takeover.
        p->version = e.version;
        p->make = e.make;
        // The record sits behind a unique_ptr, so this address holds even when prepared_ grows and
        // moves its elements.
        Prepared* raw = p.get();
        jobs.push_back([raw] {
            raw->image = std::make_unique<Image>(raw->make());
            // Set after the image, with release order: a reader that sees true through the acquire
            // load in takeFinished() also sees the complete picture.
            raw->finished.store(true, std::memory_order_release);
            ++g_texturesMade;
        });
        prepared_.push_back(std::move(p));
    }
    if (jobs.empty()) return;
    batch_ = std::make_shared<JobBatch>(std::move(jobs), backgroundThreads());
    countBatch(batch_);
}

// Needs a batch to exist. The wait comes first because running jobs still write into the records
// that are cleared below.
void TextureLibrary::takePrepared() {
    // Once: everything the batch made goes to its entry, unless the name was replaced meanwhile.
    batch_->wait();
    for (auto& p : prepared_) {
        auto it = entries_.find(p->name);
        if (it != entries_.end() && it->second.version == p->version && !it->second.image && p->image)
            it->second.image = std::move(p->image);
    }
    prepared_.clear();
    batch_.reset();
}

std::vector<std::string> TextureLibrary::takeFinished() {
    std::vector<std::string> names;
    if (!batch_) return names;
    for (auto& p : prepared_) {
        if (!p->finished.load(std::memory_order_acquire) || !p->image) continue;
        auto it = entries_.find(p->name);
        if (it != entries_.end() && it->second.version == p->version && !it->second.image) {
            it->second.image = std::move(p->image);
            names.push_back(p->name);
        }
        // Empties the record whether or not the picture was used, so a later call passes over it
        // and the name is not given twice.
        p->image.reset();
    }
    if (batch_->done()) takePrepared();
    return names;
}

const Image* TextureLibrary::find(std::string_view name) {
    auto it = entries_.find(name);
    if (it == entries_.end()) return nullptr;
    Entry& e = it->second;
    // Waits for the whole batch, not just this name. If the entry was replaced after the batch
    // began, its picture is discarded as stale and the generator runs right here instead.
    if (!e.image && batch_) takePrepared();
    if (!e.image && e.make) {
        e.image = std::make_unique<Image>(e.make());
        ++g_texturesMade;
    }
    return e.image.get();
}

uint64_t TextureLibrary::version(std::string_view name) const {
    auto it = entries_.find(name);
    // Versions are handed out from 1, so 0 cannot be mistaken for a registered name.
    return it == entries_.end() ? 0 : it->second.version;
}

std::vector<std::string> TextureLibrary::names() const {
    std::vector<std::string> out;
    for (auto& [n, e] : entries_) out.push_back(n);
    return out;
}

std::string kitTextureName(int index) { return "kit" + std::to_string(index); }

int outfitCount(OutfitItem item) {
    switch (item) {
        case OutfitItem::Hair:
        case OutfitItem::HairOutline: return kHairCount;
        case OutfitItem::Shirt:
        case OutfitItem::ShirtOutline: return kShirtCount;
        case OutfitItem::Shoes: return kShoeCount;
    }
    return 0;
}

std::string outfitName(OutfitItem item, int index) {
    const char* base = "";
    switch (item) {
        case OutfitItem::Hair: base = "hair"; break;
        case OutfitItem::HairOutline: base = "hairOutline"; break;
        case OutfitItem::Shirt: base = "shirt"; break;
        case OutfitItem::ShirtOutline: base = "shirtOutline"; break;
        case OutfitItem::Shoes: base = "shoes"; break;
    }
    return base + std::to_string(index);
}

}  // namespace bp
