// The 25 registration scripts of Vanu.dll: resource identifier, file in
// automation/module/registry_scripts/, class identifier, description (the class key's default
// value), threading model and ProgID without its ".1" (empty for the scripts that hold only
// the class key). 101 and 125 are the two that the object map applies.
// Row: {id, file, clsid, description, threadingModel, progId}
#pragma once

// One row per registration script; the deliverables test looks up the REGISTRY resource named
// "#<id>" for each row and compares it byte for byte with the named file.
struct ExpectedScript {
  // The REGISTRY resource name is "#" followed by this number, so 101 gives "#101".
  int id;
  // A bare file name, which the test joins to the scripts folder.
  const char* file;
  // Written in braces with upper-case hex.
  const char* clsid;
  const char* description;
  // Kept as each script spells it, so the case varies between rows ("both", "Free", "Apartment").
  const char* threadingModel;
  // Never null: the rows without a ProgID hold an empty string.
  const char* progId;
};

// An inline variable, so every file that includes this header shares one array. The ids run from
// 101 to 125 with no gap or repeat, matching the 25 REGISTRY names that the deliverables test
// counts; a new row needs a resource and a script file of its own, or that count and the one-copy
// check fail.
inline const ExpectedScript kExpectedScripts[] = {
{101, "CommandBars.rgs", "{53C96D87-1D3A-40F6-AF4F-6700640FF670}", "CommandBars Class", "both", "VaNu.CommandBars"},
{102, "CommandBar.rgs", "{212C3FCF-09FA-4B72-802A-26BF2DC750F8}", "CommandBar Class", "Free", "VaNu.CommandBar"},
{103, "CommandBarControls.rgs", "{B54623E3-B6FC-4759-9E5F-C8665F260403}", "CommandBarControls Class", "Free", "VaNu.CommandBarControls"},
{104, "CommandBarControl.rgs", "{7D187C3E-F073-42F9-BBFA-651A71865CAF}", "CommandBarControl Class", "Free", "VaNu.CommandBarControl"},
{105, "Assistant.rgs", "{F8942A66-C609-4680-BE98-FEB2636F10AE}", "Assistant Class", "Free", ""},
{106, "FileSearch.rgs", "{6E44ABB3-86EE-49A9-A261-BD330DAB9D97}", "FileSearch Class", "Apartment", ""},
{107, "COMAddIns.rgs", "{6BF3D9F6-F0E1-4C42-B632-C524857E26CE}", "COMAddIns Class", "Apartment", ""},
{108, "LanguageSettings.rgs", "{E5F728EF-49E4-465A-8149-CDB76D51A3E9}", "LanguageSettings Class", "Apartment", ""},
{109, "AnswerWizard.rgs", "{1827B734-247A-4369-8B6E-61FD13F9304B}", "AnswerWizard Class", "Apartment", ""},
{110, "VFileDialog.rgs", "{BF4DB2C2-6B28-402B-9C09-06C6C652DB5C}", "VFileDialog Class", "Apartment", ""},
{111, "NewFile.rgs", "{1BF61051-DCD4-449F-A4E7-1C4C329AFAAF}", "NewFile Class", "Apartment", ""},
{112, "WebPageFonts.rgs", "{AFCDFF0E-DCE2-4477-B131-D6772FCE0BC5}", "WebPageFonts Class", "Apartment", ""},
{113, "CScripts.rgs", "{69382D10-28F4-4B38-9C51-2C6F80F23EF8}", "CScripts Class", "Apartment", ""},
{114, "CHTMLProject.rgs", "{DB867C85-FE6E-4671-B4D7-6BC405CCA333}", "CHTMLProject Class", "Apartment", ""},
{115, "MsoEnvelope.rgs", "{54561688-84DC-460B-91D1-80957E1DAF6B}", "MsoEnvelope Class", "Apartment", ""},
{116, "CSignatureSet.rgs", "{3D59A065-9E70-4E61-BB6A-197CFCD4A502}", "CSignatureSet Class", "Apartment", ""},
{117, "CPermission.rgs", "{27E15EE1-C5EF-4313-A5D2-4B020CC41C98}", "CPermission Class", "Apartment", ""},
{118, "CSmartDocument.rgs", "{4A2F3D13-91EE-4D3A-9821-449C8F10C420}", "CSmartDocument Class", "Apartment", ""},
{119, "CSharedWorkspace.rgs", "{B53CC7E2-0DFB-4B7E-85CC-6D1190309A6B}", "CSharedWorkspace Class", "Apartment", ""},
{120, "CSync.rgs", "{0C39DD6A-373A-435E-86DB-53EA9C28E80B}", "CSync Class", "Apartment", ""},
{121, "CDocumentLibraryVersions.rgs", "{691B8C9E-DCD5-46D3-B0D4-C2ED02E1232F}", "CDocumentLibraryVersions Class", "Apartment", ""},
{122, "CScript.rgs", "{798B14A3-EB66-46B1-95CB-B065CEAEBF55}", "CScript Class", "Apartment", ""},
{123, "CConnectorFormat.rgs", "{A41A8FA4-D478-42A7-8E1D-31CA5C13B9A2}", "CConnectorFormat Class", "Apartment", ""},
{124, "CIMsoDiagram.rgs", "{DB39F62D-61BA-429E-8687-64C7558A5A19}", "CIMsoDiagram Class", "Apartment", ""},
{125, "CDocumentProperties.rgs", "{53831E27-8A8C-4D13-AAED-7146321471E5}", "CDocumentProperties Class", "Apartment", "Vanu.DocumentProperties"},
};
