#pragma once
// TextInput: the script object `textInput` (class "TextInput") through which the game opens a
// native editor over its own text fields. `show` opens the single-line editor (type 1, and
// any type other than 2 and 3), the multi-line editor (2) or the mini-game keyboard bar (3);
// `hide`, `setBound` and `setText` act on whichever is open. The editors report to the game
// through the script's "notify" method: (1, text) when the text changed, (2, id) when the
// editor with that id closed. At most one editor shows at a time; a new show closes the
// shown one first. Main thread only.
#include <memory>
#include <string>

#include "runtime/core/script/ScriptObject.h"

namespace nimbo {

class NativeContext;
class NimboInputBoxIOS;
class NimboNativePlayer_ios;
class NimboWXKeyboard;
class ScriptClass;

class TextInput : public ScriptObject {
public:
    enum { KeyboardBarMode = 3 };

    explicit TextInput(NativeContext* runtime = nullptr);
    ~TextInput() override;

    static ScriptClass& scriptClass();
    void createScriptObject(JSContextRef ctx) override;

    // Makes the input box and the keyboard bar over the player's root view; nothing while the
    // runtime has no player, a warning when they exist already.
    virtual bool init();
    // The type of the last show (0 before any); a hide keeps it.
    virtual int mode() const { return mode_; }
    virtual void show(int type, int inputId, const std::string& text);
    virtual void hide();
    virtual void setBound(const std::string& json);
    virtual void setText(const std::string& text, int color);

    // "notify" of the script object: (1, text) and (2, inputId).
    void notifyText(const std::string& text);
    void notifyClosed(int inputId);

    NativeContext* runtime() const { return runtime_; }
    // The player of the runtime, or none.
    NimboNativePlayer_ios* player() const;
    NimboInputBoxIOS* inputBox() const { return inputBox_.get(); }
    const std::shared_ptr<NimboWXKeyboard>& keyboardBar() const { return keyboardBar_; }

private:
    int mode_ = 0;
    NativeContext* runtime_;
    std::unique_ptr<NimboInputBoxIOS> inputBox_;
    std::shared_ptr<NimboWXKeyboard> keyboardBar_;
};

}  // namespace nimbo
