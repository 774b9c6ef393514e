package vanuoffice;

/**
 * A control as the Java application hands it to Vanu.dll (the result type of every method
 * of the {@code vuradizode} interfaces that returns a control). The library wraps it in a
 * CommandBarControl automation object and calls it through
 * {@link vuradizode.ICommandBarControl}, which this interface extends so that every control
 * an implementation returns is one the library can call. It adds nothing of its own.
 */
public interface ICommandBarControl extends vuradizode.ICommandBarControl {}
