#pragma once
// What a node that draws itself into a texture of its own (text, graphics) gives the
// renderer's executor: that texture, while it holds the node's current drawing.
namespace nimbo {

class WebGLTexture;

class NodeTexture {
public:
    virtual ~NodeTexture() = default;
    // The texture when it is ready and has a GL name, else none.
    virtual WebGLTexture* readyTexture() = 0;
};

}  // namespace nimbo
