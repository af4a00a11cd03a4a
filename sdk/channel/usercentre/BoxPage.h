#pragma once
// The box page: the address the login reply gave (`ShareVale` iosWapBoxUrl), opened in the
// browser outside the app.
namespace channel {

// Opens the box page when its address is a web address (http or https); anything else is
// logged and not opened.
void openBoxPage();

}  // namespace channel
