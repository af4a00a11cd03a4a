#pragma once
// The multipart/form-data body of an upload: one part per form field, then the file.
#include <map>
#include <string>
#include <string_view>

namespace nimbo {

struct MultipartForm {
    // The value of the Content-Type header that goes with the body.
    std::string contentType;
    std::string body;
};

// A boundary that occurs in none of the contents is chosen. Names and the file name are
// written with '"', CR and LF percent-escaped.
MultipartForm buildMultipartForm(const std::map<std::string, std::string>& fields, const std::string& fileField,
                                 const std::string& fileName, std::string_view fileBytes);

}  // namespace nimbo
