// The source of skin images for the views that build many controls: images by
// file name or number, each made once and kept until the cache goes away.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "foundation/Mhash_map.h"
#include "gui/widgets/SkinImageSource.h"

namespace VSTGUI {
class CBitmap;
}

class BitmapCache : public SkinImageSource
{
public:
    BitmapCache();
    ~BitmapCache() override;   // releases every image it made
    BitmapCache(const BitmapCache&) = delete;
    BitmapCache& operator=(const BitmapCache&) = delete;

    // The image of exactly that name (case counts), made on the first request
    // from folder/name, folder/Graphics/name or the built-in resource. The
    // folder is not part of the key: a later request with another folder gets
    // the first image. Never null: an image found nowhere is an empty bitmap
    // (width 0), kept like any other. The cache keeps its reference; callers
    // that keep the image remember() it.
    VSTGUI::CBitmap* get(const char* name, const char* folder = nullptr) override;
    // The same for a numbered image (bmpNNNNN.png in the folders, resource n).
    VSTGUI::CBitmap* getById(int32_t id, const char* folder = nullptr) override;

    // Drops the image from the cache (numbers first, then names) and releases
    // the cache's reference; nothing happens for an image it does not hold.
    void remove(VSTGUI::CBitmap* bitmap);

    size_t nameCount() const { return byName.count(); }
    size_t idCount() const { return byId.count(); }
    size_t nameBucketCount() const { return byName.bucketCount(); }
    size_t idBucketCount() const { return byId.bucketCount(); }

private:
    // Images by number: bucket = id AND (buckets - 1), chains in ascending id
    // order, 8 buckets at first, twice as many when the entries exceed four per
    // bucket.
    class IdTable
    {
    public:
        IdTable();
        ~IdTable();
        IdTable(const IdTable&) = delete;
        IdTable& operator=(const IdTable&) = delete;

        // The slot of id, a new null one (created set) when absent.
        VSTGUI::CBitmap*& findOrAdd(int32_t id, bool& created);
        // Unlinks the entry holding bitmap; answers whether there was one.
        bool removeValue(VSTGUI::CBitmap* bitmap);
        template <typename F>
        void forEach(F&& f)
        {
            for (Node* chain : buckets)
                for (Node* node = chain; node; node = node->next)
                    f(node->bitmap);
        }
        size_t count() const { return entries; }
        size_t bucketCount() const { return buckets.size(); }

    private:
        struct Node
        {
            Node* next;
            int32_t id;
            VSTGUI::CBitmap* bitmap;
        };
        Node** chainOf(int32_t id) { return &buckets[static_cast<uint32_t>(id) & (buckets.size() - 1)]; }
        void grow();

        std::vector<Node*> buckets;
        size_t entries = 0;
    };

    Mhash_map<VSTGUI::CBitmap*> byName;
    IdTable byId;
};
