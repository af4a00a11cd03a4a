#pragma once
// Shared pieces of the display-list tests: a fixture that starts each test with a fresh
// display list and leaves no node behind, a node owner that records its node's loss, and
// a writer of command buffers in the script's word format.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/graphics/native/DisplayList.h"
#include "runtime/graphics/native/DisplayListCommands.h"
#include "runtime/graphics/native/DisplayNode.h"
#include "runtime/graphics/native/NativeRenderer.h"
#include "runtime/services/files/HandleTable.h"

namespace nrtest {

class Owner : public nimbo::NodeOwner {
public:
    void nodeDestroyed(nimbo::DisplayNode* n) override { lost = n; }
    nimbo::DisplayNode* lost = nullptr;
};

class CommandWriter {
public:
    CommandWriter() : words_{0, 2} {}
    CommandWriter& i(std::int32_t v) {
        words_.push_back(v);
        return *this;
    }
    CommandWriter& f(float v) {
        std::int32_t w;
        std::memcpy(&w, &v, 4);
        words_.push_back(w);
        return *this;
    }
    CommandWriter& s(const std::string& text) {
        size_t n = text.size() / 4 + 1;
        std::vector<char> bytes(n * 4, 0);
        std::memcpy(bytes.data(), text.data(), text.size());
        for (size_t k = 0; k < n; ++k) {
            std::int32_t w;
            std::memcpy(&w, bytes.data() + k * 4, 4);
            words_.push_back(w);
        }
        return *this;
    }
    // Closes the buffer: word 1 is the end index.
    std::vector<std::int32_t>& done() {
        words_[1] = static_cast<std::int32_t>(words_.size());
        return words_;
    }
    size_t run() {
        done();
        return nimbo::runCommands(*nimbo::NativeRenderer::displayList(), words_.data(), words_.size() * 4);
    }

private:
    std::vector<std::int32_t> words_;
};

// Every test starts with a fresh display list and ends with no node left.
class NrTest : public ::testing::Test {
protected:
    void SetUp() override {
        nimbo::NativeRenderer::shutdown();
        nimbo::NativeRenderer::setRendererFactory(nullptr);
        nimbo::NativeRenderer::init();
    }
    void TearDown() override {
        nimbo::NativeRenderer::shutdown();
        std::vector<nimbo::DisplayNode*> nodes;
        nimbo::NativeRenderer::nodeTable().forEach(
            [&](std::uint32_t, void* n) { nodes.push_back(static_cast<nimbo::DisplayNode*>(n)); });
        for (nimbo::DisplayNode* n : nodes)
            if (nimbo::NativeRenderer::node(n->id) == n) nimbo::NativeRenderer::destroyNode(n);
        nimbo::NativeRenderer::nodeTable().reset();
        nimbo::NativeRenderer::setRendererFactory(nullptr);
    }
    nimbo::DisplayNode* make(std::int32_t type) { return nimbo::NativeRenderer::createNode(type, &owner_); }
    nimbo::ContainerNode* container() { return make(0)->asContainer(); }

    Owner owner_;
};

}  // namespace nrtest
