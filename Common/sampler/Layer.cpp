/*
 * Collects takes and layers in sorted lists, then turns them into arrays with numbered rows.
 * Layers come from layerFor(), are filled by addTake() and trimmed by keepLowestTakes();
 * finalise() then gives nextTake(), layerOfRow() and mapRows() the rows they work on. The vector
 * owns its layers until releaseAll() hands them over. lastFound_ remembers the layer that
 * layerOfRow() found last and is reset wherever the set of layers changes.
 */
#include "sampler/Layer.h"

void Layer::addTake(int32_t n)
{
    Node* before = nullptr;
    for (Node* node = head(); node != nullptr && node->value > n; node = node->next)
        before = node;
    insertAfter(before, n);
}

void Layer::keepLowestTakes(int32_t limit)
{
    // The list is descending: the highest numbers stand at its front.
    while (limit >= 0 && int32_t(size()) > limit)
        removeAfter(nullptr);
}

int32_t Layer::nextTake(uint32_t* randomState)
{
    const int32_t row = firstRow + currentTake;
    // The whole step is 1 to takeCount - 1, so one subtraction is enough to wrap it. With 4 takes
    // and currentTake 3, the increment gives 4, the random part adds 0 to 2, and the wrap leaves
    // 0, 1 or 2, never 3 again.
    ++currentTake;
    if (randomState != nullptr && takeCount > 1)
        currentTake += int32_t((nextRandom(*randomState) >> 3) % uint32_t(takeCount - 1));
    if (currentTake >= takeCount)
        currentTake -= takeCount;
    return row;
}

LayerVector::~LayerVector()
{
    clear();
}

Layer* LayerVector::layerFor(int32_t code)
{
    Node* before = nullptr;
    for (Node* node = head(); node != nullptr; node = node->next) {
        if (node->value->code == code)
            return node->value;
        if (node->value->code < code)
            break;
        before = node;
    }
    // before is the last node with a larger code (null for none), so inserting behind it keeps the
    // list descending.
    return insertAfter(before, new Layer(code))->value;
}

void LayerVector::clear()
{
    for (Layer* layer : items())
        delete layer;
    for (Node* node = head(); node != nullptr; node = node->next)
        delete node->value;
    // The base version drops the pointers, so it has to run after both loops have deleted what
    // they point to.
    VectorBuild<Layer*>::clear();
    lastFound_ = 0;
}

std::vector<Layer*> LayerVector::releaseAll()
{
    if (size() != 0)
        build();   // the list joins the array, in order
    std::vector<Layer*> all(items().begin(), items().end());
    VectorBuild<Layer*>::clear();
    lastFound_ = 0;
    return all;
}

void LayerVector::assign(const std::vector<Layer*>& ascending)
{
    // This deletes the layers still held, so layers that are to be listed again must first be
    // taken out with releaseAll().
    clear();
    // The list reads newest first, and build() reverses it.
    for (Layer* layer : ascending)
        add(layer);
    lastFound_ = 0;
}

int32_t LayerVector::finalise()
{
    // Drop layers without takes while they are still listed.
    Node* before = nullptr;
    for (Node* node = head(); node != nullptr;) {
        if (node->value->size() == 0) {
            delete node->value;
            node = node->next;
            removeAfter(before);
        } else {
            before = node;
            node = node->next;
        }
    }
    build();
    int32_t rows = 0;
    for (Layer* layer : items()) {
        layer->build();
        layer->takeCount = int32_t(layer->count());
        layer->firstRow = rows;
        rows += layer->takeCount;
    }
    lastFound_ = 0;
    return rows;
}

int32_t LayerVector::layerOfRow(int32_t row) const
{
    const int32_t n = layerCount();
    if (row < 0 || n == 0)
        return -1;
    if (lastFound_ < n) {
        const Layer& cached = layer(lastFound_);
        if (row >= cached.firstRow && row < cached.firstRow + cached.takeCount)
            return lastFound_;
    }
    for (int32_t i = 0; i < n; ++i) {
        const Layer& l = layer(i);
        if (row >= l.firstRow && row < l.firstRow + l.takeCount) {
            lastFound_ = i;
            return i;
        }
    }
    return -1;
}

std::vector<int32_t> LayerVector::mapRows(const LayerVector& old) const
{
    std::vector<int32_t> map;
    int32_t from = 0;
    for (int32_t i = 0; i < layerCount(); ++i) {
        const Layer& now = layer(i);
        int32_t match = -1;
        for (int32_t j = from; j < old.layerCount(); ++j)
            if (old.layer(j).code == now.code) {
                match = j;
                break;
            }
        if (match < 0)
            continue;
        // Codes ascend in both vectors, so the search for the next layer can start behind this
        // match.
        from = match + 1;
        const Layer& was = old.layer(match);
        // Both take arrays ascend: walk them in step.
        int32_t a = 0, b = 0;
        while (a < now.takeCount && b < was.takeCount) {
            if (now.take(a) == was.take(b)) {
                // Old takes 1, 2, 3 from row 0 and new takes 1, 3 from row 0 give (0 << 16 | 0)
                // and (2 << 16 | 1).
                map.push_back(((was.firstRow + b) << 16) | (now.firstRow + a));
                ++a;
                ++b;
            } else if (now.take(a) < was.take(b)) {
                ++a;
            } else {
                ++b;
            }
        }
    }
    if (!map.empty())
        map.push_back(-1);
    return map;
}
