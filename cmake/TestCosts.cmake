# Read by ctest once the test executables' tests are declared: the longest of them, with their
# seconds in the sanitizer build run two at a time on a busy machine (only their order counts; the
# window test's cost is set where it is declared). ctest running tests in parallel starts them in
# order of cost, most first, and a test with no cost in the order it was declared: without these
# a long test declared late could start last and run on alone while the other cores wait. After a
# first run ctest keeps the times it measured (Testing/Temporary/CTestCostData.txt) and orders by
# those instead.
set(QV_TEST_COSTS
  AskDocumentedForms.ANumberWrittenOtherwiseIsNeverTheFormsOwnValues 96
  AskDocumentedForms.AnOperationOnAListIsNeverAnsweredAsTheListItself 56
  EigenScale.WorkedExamplesScaledByPowersOfTen 56
  FigureTextBounds.ScaledWorkedExamplesKeepTheirTextsInside 41
  EngineSolveJsonInputs.UnboundedCapabilitiesTakeAtMostTheEntryLimit 32
  SymmetricScalingProperty.SymmetricEigenvaluesAndEigenvectorsOfGradedSpdMatrices 32
  SimilarityProperty.GeneralEigenvaluesOfDiagonalSimilarities 31
  FigureTextBounds.TenByTenInputsKeepTheirTextsInside 25
  EngineSolveTest.MalformedRequestsGiveOutcomes 22
  Value.ReleasingAMillionDeepNestingDoesNotOverflowTheStack 17
  EigenvalueCapabilities.GeneralEigenvalues 17
)
list(LENGTH QV_TEST_COSTS qv_cost_entries)
math(EXPR qv_cost_last "${qv_cost_entries} - 1")
foreach(qv_cost_at RANGE 0 ${qv_cost_last} 2)
  math(EXPR qv_cost_value_at "${qv_cost_at} + 1")
  list(GET QV_TEST_COSTS ${qv_cost_at} qv_cost_test)
  list(GET QV_TEST_COSTS ${qv_cost_value_at} qv_cost_value)
  set_tests_properties(${qv_cost_test} PROPERTIES COST ${qv_cost_value})
endforeach()
