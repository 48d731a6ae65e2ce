// The SOAP client: envelopes, actions, the WSDL's service address, answers and faults.
#include "platform/soap.h"
#include "tests/service/vendors_fixture.h"

#include "platform/http.h"

// A parameter flagged nil is written as an empty element with xsi:nil, so the receiver can tell it
// from an empty text.
TEST(SoapClient, EnvelopeEscapesValuesAndWritesNil) {
    const std::string e = soap::Envelope(
        "urn:x", "Op", {soap::Text("a", "1 < 2 & \"3\""), soap::Param{"b", "", true}, soap::Int("c", -5)});
    EXPECT_NE(e.find("<soap:Body><Op xmlns=\"urn:x\"><a>1 &lt; 2 &amp; &quot;3&quot;</a><b "
                     "xsi:nil=\"true\"/><c>-5</c></Op></soap:Body>"),
              std::string::npos)
        << e;
    // The 7 milliseconds must be padded to "007". The offset depends on the machine's zone, so
    // only its length is checked: 23 characters plus 6 make 29.
    const std::string d = soap::XsDateTime(EncodeDateTime(2025, 6, 13, 8, 5, 9, 7));
    EXPECT_EQ(d.substr(0, 23), "2025-06-13T08:05:09.007");
    EXPECT_EQ(d.size(), 29u); // with the zone offset "+hh:mm" or "-hh:mm"
}

TEST(SoapClient, CallsGoToTheWsdlAddressWithTheirAction) {
    fakes::FakeHttpServer servico;
    servico.SetHandler([&](const fakes::RecordedRequest& r) {
        if (r.method == "GET")
            return Resposta(200,
                            "<definitions xmlns:soap12=\"x\"><service name=\"Outro\"><port "
                            "name=\"P\"><soap12:address location=\"http://errado\"/></port></service>"
                            "<service name=\"S\"><port name=\"P\"><soap12:address location=\"" +
                                servico.Url() + "/real\"/></port></service></definitions>",
                            "text/xml");
        if (r.path != "/real") return Resposta(404, "");
        return Resposta(
            200,
            "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body><OpResponse "
            "xmlns=\"urn:x\">"
            "<OpResult><v>42</v></OpResult></OpResponse></s:Body></s:Envelope>",
            "text/xml");
    });
    soap::Client c;
    c.WsdlLocation = servico.Url() + "/svc?wsdl";
    c.Service = "S";
    c.Port = "P";
    // One GET and two calls make 3 requests; reading the WSDL again for the second call would make
    // 4.
    for (int i = 0; i < 2; ++i) {
        soap::Answer a = c.Call("urn:x", "urn:x/Op", "Op", {});
        EXPECT_EQ(std::string(soap::Child(a.Result, "v").text().get()), "42");
    }
    ASSERT_EQ(servico.Count(), 3u); // the WSDL once
    auto r = servico.Last();
    // The action is passed bare and must go out inside double quotes.
    EXPECT_EQ(r.Header("SOAPAction"), "\"urn:x/Op\"");
    EXPECT_EQ(r.Header("Content-Type"), "text/xml; charset=utf-8");

    // Service S exists but has no port Q: the call must raise, not fall back to port P.
    soap::Client semPorta;
    semPorta.WsdlLocation = c.WsdlLocation;
    semPorta.Service = "S";
    semPorta.Port = "Q";
    EXPECT_THROW(semPorta.Call("urn:x", "a", "Op", {}), ESOAPDomConvertError);
}

TEST(SoapClient, FaultsAndAnswersOfTheWrongShape) {
    fakes::FakeHttpServer servico;
    struct Caso {
        int status;
        std::string corpo;
        std::string erro;
    };
    const std::string env = "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>";
    // A fault's own text is reported; without an envelope, the status is. A 200 is still checked,
    // first for the envelope, then for an element named after the operation plus "Response".
    const Caso casos[] = {
        {500,
         env + "<s:Fault><faultcode>s:Server</faultcode><faultstring>Falhou</faultstring></s:Fault></"
               "s:Body></s:Envelope>",
         "Falhou"},
        {500, "Internal error", "500"},
        {200, "<html/>", "not a SOAP envelope"},
        {200, env + "<OutraResponse/></s:Body></s:Envelope>", "no OpResponse"},
    };
    // With Url set directly there is no WSDL to serve, so the handler can give the same answer to
    // any request.
    soap::Client c;
    c.Url = servico.Url();
    for (const Caso& k : casos) {
        servico.SetHandler(
            [&](const fakes::RecordedRequest&) { return Resposta(k.status, k.corpo, "text/xml"); });
        // If the call raised nothing, ErroDe would give "<nothing raised>", which holds none of
        // the expected fragments, so the case would fail.
        EXPECT_NE(ErroDe([&] { c.Call("urn:x", "a", "Op", {}); }).find(k.erro), std::string::npos) << k.corpo;
    }
}
