// The peer of the Model window's drawing benchmarks: what the boxes or the whole view draw,
// taken down once as they draw it, painted again by a plain QPainter into a QImage of the
// same size, as a Qt program keeps a scene that did not change: the same filled rectangles
// in the same colours, the same lines and arrowheads, and the same lines of text in the same
// fonts at the same places, each laid out once.
#pragma once

#include "platform/gdi/DeviceContext.h"

#include <memory>

namespace upex_bench {

class ModelScenePeer {
public:
    ModelScenePeer(int width, int height);
    ~ModelScenePeer();
    ModelScenePeer(const ModelScenePeer&) = delete;
    ModelScenePeer& operator=(const ModelScenePeer&) = delete;

    // A memory context that takes down, in device pixels, what is drawn into it, for a CDC
    // to attach and own; what it took stays with the peer.
    DeviceContext* NewTaker();
    // Drawings taken that the peer does not paint the same (other shapes, pens or text
    // placements, a scaled mapping); the comparison holds only while there are none.
    int Others() const;
    int TextLines() const;
    int Shapes() const;
    // One paint of the whole scene on a white ground.
    void Paint();
    const void* Bits() const;

    // What was taken, kept in the peer's source.
    struct Scene;

private:
    std::unique_ptr<Scene> m_scene;
};

} // namespace upex_bench
