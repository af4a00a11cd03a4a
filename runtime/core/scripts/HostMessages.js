    /* HostMessages.js: the messages the host sends to the game through `invokeCallback` of
     * `nimbo_native`, a JSON text {"functionName", "value"} that calls the global function of
     * that name with the value. The page script and the mini-game script both include it
     * inside their own function; it uses the script's `global`, `console` and `isFunction`. */

    // Calls the global function the message names; a text that is no such message, or a
    // name with no function, is logged as an error, the latter as `missing` and the name.
    function callHostMessage(text, missing) {
        var message;
        try {
            message = JSON.parse(text);
        } catch (e) {
            console.error('invokeCallback: bad message ' + text);
            return;
        }
        var name = message && message.functionName;
        if (typeof name === 'string' && isFunction(global[name])) global[name](message.value);
        else console.error(missing + name);
    }
