// HTML as Markdown files carry it: tags, their attributes, text with its
// entities decoded.  Enough to show what a browser shows, not a full parser.
#pragma once
#include <map>
#include <string>
#include <vector>

struct html_token {
    enum kind_t { TEXT, TAG, COMMENT } kind = TEXT;
    std::string text;                          // TEXT: UTF-8, entities decoded
    std::string name;                          // TAG: lower case, no '/'
    bool closing = false;                      // </name>
    std::map<std::string, std::string> attrs;  // names in lower case, values decoded
    size_t offset = 0;                         // where it starts in the input
    std::string raw;                           // TAG: as written
};

std::vector<html_token> html_tokens(const std::string &html);
// Text with &amp;, &lt;, &#233; and the like as the characters they stand for.
std::string html_decode(const std::string &text);
// Tags that stand between paragraphs rather than in the text of one.
bool html_block_tag(const std::string &name);
// An element of HTML (a, div, kbd ...): other tags, such as <file> in a
// usage line, are the author's text.
bool html_element(const std::string &name);
// 1-6 for h1-h6, else 0.
int html_heading_level(const std::string &name);
