/*
 * Checks how a page's link becomes a command for its pane, using a fake target that records the
 * requests. A CUrlCommand classifies its URL by scheme, Post hands the two acting schemes to the
 * target's queue, and Execute rewrites the URL to http and asks the target whether it is allowed
 * before anything is signed. An old-scheme URL then navigates the pane, while a new-scheme one is
 * opened through OpenUrlSigned. The last test covers the allow rule on its own, which the fake
 * also uses.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "client/core/AllowedList.h"
#include "client/UrlCommand.h"

namespace {

// Records what a command asks of its pane.
class FakeTarget : public IUrlCommandTarget {
public:
    // The fake applies the real IsUrlAllowedBy to this list, so the Execute tests cover the rule
    // as well as the command.
    std::vector<std::string> allowed{"allowed.com"};
    std::vector<std::unique_ptr<CUrlCommand>> queued;
    std::vector<std::string> navigated, opened, signedUrls;

    void PostUrlCommand(std::unique_ptr<CUrlCommand> command) override { queued.push_back(std::move(command)); }
    bool IsCommandUrlAllowed(const std::string& url) override { return IsUrlAllowedBy(url, allowed); }
    void NavigatePost(const std::string& url) override { navigated.push_back(url); }
    std::string AppendSignedQuery(const std::string& url) override {
        // Recording the URL before signing lets a test prove that no signature was asked for, even
        // if the result went unused.
        signedUrls.push_back(url);
        return AppendUrlQuery(url, "uid=7&sign=S");
    }
    // Signing happens inside this call, so Execute must pass the plain http URL; a URL signed
    // beforehand would carry the query twice. NavigatePost adds nothing, so there Execute has to
    // sign first.
    void OpenUrlSigned(const std::string& url) override { opened.push_back(AppendSignedQuery(url)); }
};

}  // namespace

// Scheme names match in any letter case, and about:blank must match as a whole, so about:blank#x
// is not blank. ToHttpUrl replaces the text before the first colon with http and keeps the rest as
// written: VNLNEW:x gives http:x, and a text with no colon gives just http.
TEST(UrlCommand, PredicatesAndHttpForm) {
    struct Case {
        const char* url;
        bool old_, new_, blank, http, app;
        const char* httpForm;
    } cases[] = {
        {"vnlold://allowed.com/p", true, false, false, false, false, "http://allowed.com/p"},
        {"VnLoLd://allowed.com/p", true, false, false, false, false, "http://allowed.com/p"},
        {"VNLNEW:x", false, true, false, false, false, "http:x"},
        {"about:blank", false, false, true, false, false, "http:blank"},
        {"ABOUT:BLANK", false, false, true, false, false, "http:BLANK"},
        {"about:blank#x", false, false, false, false, false, "http:blank#x"},
        {"HTTP://a/", false, false, false, true, false, "http://a/"},
        {"vnlapp:run", false, false, false, false, true, "http:run"},
        {"no-colon", false, false, false, false, false, "http"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        // The predicates and ToHttpUrl work on the text alone, so a null target is enough here.
        CUrlCommand command(nullptr, c.url);
        EXPECT_EQ(command.IsOldScheme(), c.old_);
        EXPECT_EQ(command.IsNewScheme(), c.new_);
        EXPECT_EQ(command.IsBlank(), c.blank);
        EXPECT_EQ(command.IsHttp(), c.http);
        EXPECT_EQ(command.IsAppScheme(), c.app);
        EXPECT_EQ(command.ToHttpUrl(), c.httpForm);
    }
}

// A URL that already has a question mark gets an ampersand. An empty query leaves the URL
// unchanged, with no dangling question mark.
TEST(UrlCommand, AppendUrlQueryPicksQuestionMarkOrAmpersand) {
    EXPECT_EQ(AppendUrlQuery("http://a/b", "q=1"), "http://a/b?q=1");
    EXPECT_EQ(AppendUrlQuery("http://a/b?x=1", "q=1"), "http://a/b?x=1&q=1");
    EXPECT_EQ(AppendUrlQuery("http://a/b", ""), "http://a/b");
}

TEST(UrlCommand, OnlyTheTwoActingSchemesAreQueued) {
    FakeTarget target;
    for (const char* url : {"vnlold://allowed.com/", "VNLNEW://allowed.com/"}) {
        auto command = std::make_unique<CUrlCommand>(&target, url);
        // Post takes the pointer by reference: on success ownership moves to the queue and the
        // caller's pointer becomes null.
        EXPECT_TRUE(CUrlCommand::Post(command));
        EXPECT_EQ(command, nullptr);
    }
    // On refusal the caller keeps the command and can still use it.
    for (const char* url : {"http://allowed.com/", "vnlapp:x", "about:blank"}) {
        auto command = std::make_unique<CUrlCommand>(&target, url);
        EXPECT_FALSE(CUrlCommand::Post(command));
        EXPECT_NE(command, nullptr);
    }
    EXPECT_EQ(target.queued.size(), 2u);
}

TEST(UrlCommand, ExecuteSignsOnlyAllowedHosts) {
    FakeTarget target;
    EXPECT_TRUE(CUrlCommand(&target, "vnlold://www.allowed.com/page?a=1").Execute());
    EXPECT_TRUE(CUrlCommand(&target, "vnlnew://allowed.com/page").Execute());
    // The first URL already has a=1, so its signature is joined with an ampersand; the second has
    // no query and gets a question mark.
    EXPECT_EQ(target.navigated, (std::vector<std::string>{"http://www.allowed.com/page?a=1&uid=7&sign=S"}));
    EXPECT_EQ(target.opened, (std::vector<std::string>{"http://allowed.com/page?uid=7&sign=S"}));

    // A page cannot have the signature sent to a host of its choosing.
    FakeTarget other;
    CUrlCommand(&other, "vnlnew://evil.example/steal").Execute();
    // The host here is evil.example; allowed.com stands in the query, so a match on the end of the
    // raw text would wrongly accept it.
    CUrlCommand(&other, "vnlold://evil.example?x.allowed.com/").Execute();
    EXPECT_TRUE(other.signedUrls.empty());
    EXPECT_TRUE(other.opened.empty());
    EXPECT_TRUE(other.navigated.empty());
}

TEST(UrlCommand, WhitelistRuleTakesTheParsedHost) {
    const std::vector<std::string> list{"allowed.com", "127.0.0.1"};
    struct Case {
        const char* url;
        bool allowed;
    } cases[] = {
        {"http://allowed.com/", true},
        {"http://www.allowed.com/x", true},          // one extra label
        {"http://a.www.allowed.com/", true},         // two extra labels
        {"http://b.a.www.allowed.com/", true},       // three extra labels
        {"HTTP://WWW.Allowed.Com/", true},           // scheme and host case
        {"http://127.0.0.1:8080/index.html", true},  // the port is not the host
        {"https://allowed.com/", false},             // another scheme
        {"ftp://www.allowed.com/", false},
        {"http://evil.example?x.allowed.com/", false},
        {"http://evil.example#.allowed.com/", false},
        {"http://allowed.com@evil.example/", false},
        {"http://allowed.com.evil.example/", false},
        {"http:///nohost", false},
        {"about:blank", false},
        {"javascript:void(0)", true},
        {"JavaScript:go()", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(IsUrlAllowedBy(c.url, list), c.allowed);
    }
    // Script URLs pass whatever the list holds, even an empty one, while an http URL needs a
    // matching entry.
    EXPECT_TRUE(IsUrlAllowedBy("javascript:x()", {}));
    EXPECT_FALSE(IsUrlAllowedBy("http://allowed.com/", {}));
    // A text of another scheme passes only when it is listed as it stands.
    EXPECT_TRUE(IsUrlAllowedBy("about:blank", {"about:blank"}));
}
