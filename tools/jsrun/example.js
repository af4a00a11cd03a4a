// Prints a console line, then fails with an uncaught error.
var parts = ['hello', 'from', 'example.js'];
console.log(parts.join(' '), parts.length);
function fail() {
    throw new Error('thrown on purpose');
}
fail();
